// RegisterLythComponents against the classes the components' headers declare: every class of
// lyth/controls/ that forms can name is registered by the one call, so a new component cannot be
// missing from the list the demo, the tools, the fuzz target and the examples read forms with.
// This program makes no component and registers nothing else, so what is registered after the
// call was registered by it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "lyth/controls/LythComponents.h"
#include "lyth/platform/components/Published.h"

namespace lyth {
namespace {

// Classes of lyth/controls/ that are bases of components and never named by a form.
const std::set<std::string> kUnnamedBases = {"TLythStateControl"};

// Every class with a base that the headers of lyth/controls/ declare ("class TLythLabel : public").
std::set<std::string> DeclaredClasses() {
  const std::regex declaration(R"(^class\s+(T\w+)\s*(?:final\s*)?:\s*public\b)");
  std::set<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(LYTH_SOURCE_DIR) + "/lyth/controls")) {
    if (entry.path().extension() != ".h") continue;
    std::ifstream in(entry.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
      if (std::regex_search(line, m, declaration)) names.insert(m[1]);
  }
  return names;
}

TEST(LythComponentsTest, RegistersEveryClassOfTheComponentsHeaders) {
  const std::set<std::string> declared = DeclaredClasses();
  ASSERT_TRUE(declared.count("TLythLabel")) << "the headers were not read";
  for (const std::string& base : kUnnamedBases)
    EXPECT_TRUE(declared.count(base)) << base << " is no longer declared in lyth/controls/";
  for (const std::string& name : declared)
    ASSERT_EQ(FindClass(name), nullptr) << name << " is registered before the call";

  RegisterLythComponents();
  RegisterLythComponents();  // any number of calls
  for (const std::string& name : declared) {
    if (kUnnamedBases.count(name)) continue;
    EXPECT_NE(FindClass(name), nullptr)
        << name << " (lyth/controls/) is not registered by RegisterLythComponents";
  }
  // The components a form places are made by name.
  for (const char* name : {"TLythPanel", "TLythTitleBar", "TLythButton", "TLythLabel",
                           "TLythCheckBox", "TLythRadioButton", "TLythHint"}) {
    const TClassInfo* info = FindClass(name);
    ASSERT_NE(info, nullptr) << name;
    EXPECT_TRUE(info->CanCreate()) << name;
  }
}

}  // namespace
}  // namespace lyth
