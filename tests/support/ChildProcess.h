// Running the built programs from a test: to the end with their standard error kept, or in the
// background until the test stops them.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lyth::testing {

// A child process whose standard error goes to a file; stopped (SIGTERM, then SIGKILL) and
// reaped when it goes, and killed with the test program (PR_SET_PDEATHSIG).
class TChildProgram {
 public:
  TChildProgram() = default;
  TChildProgram(const TChildProgram&) = delete;
  TChildProgram& operator=(const TChildProgram&) = delete;
  ~TChildProgram() { Stop(); }

  // Starts Argv (Argv[0] a path). Standard output goes to /dev/null, standard error to ErrFile.
  bool Start(const std::vector<std::string>& Argv, const std::string& ErrFile) {
    std::vector<char*> args;
    for (const std::string& a : Argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      const int null = open("/dev/null", O_WRONLY);
      const int err = open(ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (null < 0 || err < 0) _exit(127);
      dup2(null, 1);
      dup2(err, 2);
      execv(args[0], args.data());
      _exit(127);
    }
    return true;
  }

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
  pid_t pid_ = -1;
};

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
