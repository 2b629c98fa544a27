// Picture references {@file} of form texts: found only where a value stands, read only from
// regular files within the limits and (unless allowed) the form's folder, each file once, every
// failure a form error at the reference's place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lyth/platform/base/Limits.h"
#include "lyth/platform/components/FormPictures.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/graphics/Bitmap.h"

namespace lyth {
namespace {

class TPictureHolder : public TComponent {
 public:
  using TComponent::TComponent;
  TBitmap* Picture() const { return picture_.get(); }
  TBitmap* Other() const { return other_.get(); }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& Value) { caption_ = Value; }

 private:
  std::unique_ptr<TBitmap> picture_ = std::make_unique<TBitmap>();
  std::unique_ptr<TBitmap> other_ = std::make_unique<TBitmap>();
  std::string caption_;
};

class TPictureForm : public TComponent {
 public:
  TPictureForm() : TComponent(nullptr) {}
  TPictureHolder* H = nullptr;
};

void RegisterPictureClasses() {
  if (FindClass("TPictureHolder")) return;
  RegisterClass<TPictureHolder, TComponent>("TPictureHolder")
      .Property("Picture", &TPictureHolder::Picture)
      .Property("Other", &TPictureHolder::Other)
      .Property("Caption", &TPictureHolder::Caption, &TPictureHolder::SetCaption);
  RegisterClass<TPictureForm, TComponent>("TPictureForm").ComponentField("H", &TPictureForm::H);
}

// "object F: TPictureForm / object H: TPictureHolder / <Lines> / end / end": Lines start on line 3.
std::string FormWith(const std::string& Lines) {
  return "object F: TPictureForm\n  object H: TPictureHolder\n" + Lines + "  end\nend\n";
}

class FormPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPictureClasses();
    std::string pattern = ::testing::TempDir() + "lyth_form_pictures_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::create_directories(dir_ + "/form/pics/adir.bmp");
    TBitmap b;
    b.SetSize(3, 2);
    b.SaveToFile(dir_ + "/form/pics/p.bmp");
    b.SaveToFile(dir_ + "/outside.bmp");
    form_ = dir_ + "/form/f.lfm";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  TFormPictureRules Rules(bool Outside = false) const { return {form_, Outside, nullptr}; }
  void Read(TPictureForm& Form, const std::string& Text, bool Outside = false) const {
    const TFormPictureRules rules = Rules(Outside);
    TFormReadOptions options;
    options.Pictures = &rules;
    ReadForm(&Form, Text, form_, options);
  }

  std::string dir_, form_;
};

TEST_F(FormPictures, ReferencesInsideStringsAreText) {
  for (const char* caption : {"Mail me {@home}", "x{@/etc/hostname}", "{@pics/p.bmp}"}) {
    SCOPED_TRACE(caption);
    TPictureForm form;
    Read(form, FormWith("    Caption = '" + std::string(caption) + "'\n"));
    EXPECT_EQ(form.H->Caption(), caption);
    // Splicing leaves them as they are, too.
    const std::string text = FormWith("    Caption = '" + std::string(caption) +
                                      "' + '{@pics/p.bmp}'\n    Picture.Data = {@pics/p.bmp}\n");
    const std::string spliced = SpliceFormPictures(text, form_);
    EXPECT_NE(spliced.find(std::string("'") + caption + "' + '{@pics/p.bmp}'"), std::string::npos);
    EXPECT_EQ(spliced.find("= {@"), std::string::npos);
  }
}

TEST_F(FormPictures, AReferenceReadsTheFileAsTheBitmapsData) {
  TPictureForm form;
  Read(form, FormWith("    Picture.Data = {@pics/p.bmp}\n    Other.Data = {@ pics/p.bmp }\n"));
  EXPECT_EQ(form.H->Picture()->Width(), 3);
  EXPECT_EQ(form.H->Picture()->Height(), 2);
  EXPECT_EQ(form.H->Other()->Width(), 3);
}

// Every way a reference can fail: an error at the '{' (line 3, column 20) with the path and the
// reason, nothing read that is not a regular file, and no waiting.
TEST_F(FormPictures, EveryBadReferenceIsAFormErrorAtItsPlace) {
  ASSERT_EQ(mkfifo((dir_ + "/form/pics/fifo").c_str(), 0600), 0);
  // A FIFO with a writer that never writes: reading it would wait for ever.
  const int writer = open((dir_ + "/form/pics/fifo").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string sockPath = dir_ + "/form/pics/sock";
  ASSERT_LT(sockPath.size(), sizeof address.sun_path);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", sockPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  {
    // Larger than a picture file may be, without taking the disk (a sparse file).
    std::ofstream(dir_ + "/form/pics/huge.bmp");
    ASSERT_EQ(truncate((dir_ + "/form/pics/huge.bmp").c_str(), off_t(kMaxPictureFileBytes) + 1), 0);
    std::ofstream(dir_ + "/form/pics/empty.bmp");
  }
  std::filesystem::create_symlink(dir_ + "/outside.bmp", dir_ + "/form/pics/link.bmp");
  struct TCase {
    std::string Reference;
    bool Outside;  // pictures from outside the folder allowed
    const char* Reason;
  };
  const TCase cases[] = {
      {"{@}", false, "Is a directory"},
      {"{@ }", false, "Is a directory"},
      {"{@pics/adir.bmp}", false, "Is a directory"},
      {"{@/}", true, "Is a directory"},
      {"{@pics/fifo}", false, "a FIFO, not a regular file"},
      {"{@pics/sock}", false, "a socket, not a regular file"},
      {"{@/dev/zero}", true, "a character device, not a regular file"},
      {"{@/dev/urandom}", true, "a character device, not a regular file"},
      {"{@pics/huge.bmp}", false, "file too large"},
      {"{@pics/empty.bmp}", false, "the file is empty"},
      {"{@pics/none.bmp}", false, "No such file or directory"},
      {"{@none.bmp}", true, "No such file or directory"},
      {"{@../outside.bmp}", false, "outside the form's folder"},
      {"{@" + dir_ + "/outside.bmp}", false, "outside the form's folder"},
      {"{@pics/link.bmp}", false, "outside the form's folder"},
      {"{@/dev/zero}", false, "outside the form's folder"},
      {"{@pics/p.bmp", false, "is not closed with '}'"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Reference);
    TPictureForm form;
    try {
      Read(form, FormWith("    Picture.Data = " + c.Reference + "\n"), c.Outside);
      ADD_FAILURE() << "read";
    } catch (const EFormError& e) {
      EXPECT_EQ(e.Source(), form_);
      EXPECT_EQ(e.Line(), 3);
      EXPECT_EQ(e.Column(), 20);
      EXPECT_NE(e.Reason().find(c.Reason), std::string::npos) << e.Reason();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
    }
    EXPECT_EQ(form.ComponentCount(), 0);
  }
  close(writer);
  close(sock);
  // Allowed, a reference may leave the folder.
  TPictureForm form;
  Read(form, FormWith("    Picture.Data = {@../outside.bmp}\n    Other.Data = {@pics/link.bmp}\n"),
       true);
  EXPECT_EQ(form.H->Picture()->Width(), 3);
  EXPECT_EQ(form.H->Other()->Width(), 3);
}

TEST_F(FormPictures, EachFileIsReadOncePerForm) {
  std::filesystem::create_hard_link(dir_ + "/form/pics/p.bmp", dir_ + "/form/pics/same.bmp");
  TFormPictureFiles files(form_, Rules());
  const auto first = files.Read({"pics/p.bmp", {3, 20}, 0, 0});
  // Whatever happens to the file afterwards, the form sees what was read first.
  std::ofstream(dir_ + "/form/pics/p.bmp", std::ios::app) << "more";
  EXPECT_EQ(files.Read({"pics/p.bmp", {4, 20}, 0, 0}), first);
  EXPECT_EQ(files.Read({"./pics/../pics/same.bmp", {5, 20}, 0, 0}), first);
  // A path read once is not looked up again, even when its file is gone meanwhile; another
  // path to the same file still finds it.
  std::filesystem::remove(dir_ + "/form/pics/p.bmp");
  EXPECT_EQ(files.Read({"pics/p.bmp", {6, 20}, 0, 0}), first);
  EXPECT_EQ(files.Read({"./pics/same.bmp", {7, 20}, 0, 0}), first);
  // 4 bytes of length, then the file.
  const auto size = std::filesystem::file_size(dir_ + "/form/pics/same.bmp") - 4;
  ASSERT_EQ(first->size(), size + 4);
  EXPECT_EQ((*first)[0] | (*first)[1] << 8 | (*first)[2] << 16 | (*first)[3] << 24, int(size));
}

// A reader of the caller's is asked once for each reference, in text order, before anything is
// made: also when the form then fails, at its syntax or at a property.
TEST_F(FormPictures, AReaderIsAskedOnceForEachReferenceBeforeAnythingIsMade) {
  TBitmap b;
  b.SetSize(3, 2);
  std::vector<Byte> file = b.SaveToBytes();
  const std::size_t n = file.size();
  file.insert(file.begin(), {Byte(n), Byte(n >> 8), Byte(n >> 16), Byte(n >> 24)});
  const auto bytes = std::make_shared<const std::vector<Byte>>(file);
  std::vector<std::string> asked;
  int made = -1;  // components the form held when the reader was last asked
  TPictureForm form;
  const TFormPictureReader reader = [&](const TFormPictureRef& Ref) {
    asked.push_back(Ref.Path + "@" + std::to_string(Ref.Pos.Line) + ":" +
                    std::to_string(Ref.Pos.Column));
    made = form.ComponentCount();
    return bytes;
  };
  TFormReadOptions options;
  options.PictureReader = &reader;
  struct TCase {
    std::string Lines;
    std::vector<std::string> Asked;
    int ErrorLine;  // 0: read
  };
  const TCase cases[] = {
      {"    Picture.Data = {@a}\n    Other.Data = {@b}\n", {"a@3:20", "b@4:18"}, 0},
      {"    Picture.Data = {@a}\n    Other.Data = {@a}\n", {"a@3:20", "a@4:18"}, 0},
      {"    Picture.Data = {@a}\n    Caption = 'x'\n    Other.Data = {@b}\n    None = 1\n",
       {"a@3:20", "b@5:18"},
       6},
      {"    Picture.Data = {@a}\n    Caption = \n  end\n", {"a@3:20"}, 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Lines);
    asked.clear();
    made = -1;
    try {
      ReadForm(&form, FormWith(c.Lines), "resource", options);
      EXPECT_EQ(c.ErrorLine, 0);
      EXPECT_EQ(form.H->Picture()->Width(), 3);
      EXPECT_EQ(form.H->Other()->Width(), 3);
    } catch (const EFormError& e) {
      EXPECT_EQ(e.Line(), c.ErrorLine) << e.what();
    }
    EXPECT_EQ(asked, c.Asked);
    EXPECT_EQ(made, 0);
    if (c.ErrorLine) {
      EXPECT_EQ(form.ComponentCount(), 0);
    }
    while (form.ComponentCount() > 0)
      form.RemoveComponent(form.Components(form.ComponentCount() - 1)).reset();
  }
}

TEST_F(FormPictures, AReferenceInATextNotReadFromAFileIsAnError) {
  TPictureForm form;
  try {
    ReadForm(&form, FormWith("    Picture.Data = {@pics/p.bmp}\n"), "resource");
    ADD_FAILURE() << "read";
  } catch (const EFormError& e) {
    EXPECT_EQ(e.Line(), 3);
    EXPECT_EQ(e.Column(), 20);
    EXPECT_NE(e.Reason().find("\"pics/p.bmp\""), std::string::npos) << e.Reason();
  }
}

TEST_F(FormPictures, SplicingKeepsEveryLineWhereItWas) {
  const std::string text = FormWith("    Picture.Data = {@pics/p.bmp}\n    Caption = 'x'\n");
  const std::string spliced = SpliceFormPictures(text, form_);
  EXPECT_EQ(std::count(spliced.begin(), spliced.end(), '\n'),
            std::count(text.begin(), text.end(), '\n'));
  TPictureForm form;
  ReadForm(&form, spliced, "spliced");
  EXPECT_EQ(form.H->Picture()->Width(), 3);
  EXPECT_EQ(form.H->Caption(), "x");
  // The splicing of the build takes pictures from anywhere, but only regular files.
  try {
    SpliceFormPictures(FormWith("    Picture.Data = {@/dev/zero}\n"), form_);
    ADD_FAILURE() << "spliced";
  } catch (const EFormError& e) {
    EXPECT_EQ(e.Line(), 3);
    EXPECT_NE(e.Reason().find("a character device"), std::string::npos) << e.Reason();
  }
}

}  // namespace
}  // namespace lyth
