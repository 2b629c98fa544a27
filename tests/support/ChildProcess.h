// Running the built programs from a test: to the end with their standard error kept, or in the
// background until the test stops them.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace lyth::testing {

// How a child starts: the test's environment less Unset and plus Set, PassFd (when not -1) as its
// descriptor 3, and its standard output and error to Output ("" leaves them the test's).
struct TChildSetup {
  std::vector<std::string> Unset = {};  // names of variables to leave out
  std::vector<std::string> Set = {};    // "NAME=value" to add
  int PassFd = -1;
  std::string Output = {};
};

// A child process whose standard error goes to a file (or as TChildSetup says); stopped (SIGTERM,
// then SIGKILL) and reaped when it goes, and killed with the test program (PR_SET_PDEATHSIG).
class TChildProgram {
 public:
  TChildProgram() = default;
  TChildProgram(const TChildProgram&) = delete;
  TChildProgram& operator=(const TChildProgram&) = delete;
  ~TChildProgram() { Stop(); }

  // Starts Argv (Argv[0] a path). Standard output goes to /dev/null, standard error to ErrFile.
  bool Start(const std::vector<std::string>& Argv, const std::string& ErrFile) {
    return Launch(Argv, {}, "/dev/null", ErrFile);
  }

  // Starts Argv as Setup says.
  bool Start(const std::vector<std::string>& Argv, const TChildSetup& Setup) {
    return Launch(Argv, Setup, Setup.Output, Setup.Output);
  }

  // Whether the process was started and has not been seen to end.
  bool Running() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // The wait status once the process has ended within Limit, else nothing.
  std::optional<int> WaitFor(std::chrono::milliseconds Limit) {
    const auto end = std::chrono::steady_clock::now() + Limit;
    for (;;) {
      int status = 0;
      const pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        return status;
      }
      if (r < 0 || std::chrono::steady_clock::now() >= end) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!WaitFor(std::chrono::milliseconds(2000))) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

 private:
  bool Launch(const std::vector<std::string>& Argv, const TChildSetup& Setup,
              const std::string& Out, const std::string& Err) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      bool drop = false;
      for (const std::string& name : Setup.Unset)
        drop =
            drop || (std::strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=');
      if (!drop) env.emplace_back(*e);
    }
    env.insert(env.end(), Setup.Set.begin(), Setup.Set.end());
    std::vector<char*> args, envp;
    for (const std::string& a : Argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      if (Setup.PassFd >= 0) dup2(Setup.PassFd, 3);
      if (!Out.empty()) {
        const int out = open(Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0) _exit(127);
        dup2(out, 1);
      }
      if (!Err.empty()) {
        const int err = Err == Out ? 1 : open(Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0) _exit(127);
        dup2(err, 2);
      }
      execve(args[0], args.data(), envp.data());
      _exit(127);
    }
    return true;
  }

  pid_t pid_ = -1;
};

// The path of a program on PATH, or "" when there is none.
inline std::string FindProgram(const std::string& Name) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string file = dirs.substr(start, end - start) + "/" + Name;
    if (access(file.c_str(), X_OK) == 0) return file;
    start = end + 1;
  }
  return "";
}

inline std::string ReadFileText(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

struct TProgramResult {
  int Status = -1;  // the exit status, -1 when the program did not exit normally in time
  std::string Err;  // what it wrote to standard error
};

// Runs Argv to its end (a minute at most) and gives its exit status and standard error.
inline TProgramResult RunProgram(const std::vector<std::string>& Argv, const std::string& ErrFile) {
  TChildProgram child;
  TProgramResult result;
  if (!child.Start(Argv, ErrFile)) return result;
  const std::optional<int> status = child.WaitFor(std::chrono::minutes(1));
  if (status && WIFEXITED(*status)) result.Status = WEXITSTATUS(*status);
  result.Err = ReadFileText(ErrFile);
  std::remove(ErrFile.c_str());
  return result;
}

}  // namespace lyth::testing
