/*
 * POSIX versions of the tool helpers: a search-path lookup with access, and a fork and exec runner
 * that sends the child's standard output and error to a log file and reports the child's exit
 * status.
 */
#include "install/tool_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace koru::pack {

bool programExists(const std::string& name) {
  const char* path = std::getenv("PATH");
  // With PATH unset, "/usr/bin:/bin" is searched. An empty entry means the current folder, so
  // "/a::/b" tries "/a", "." and "/b".
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t at = 0;
  while (at <= folders.size()) {
    size_t colon = folders.find(':', at);
    if (colon == std::string::npos) colon = folders.size();
    std::string folder = folders.substr(at, colon - at);
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    at = colon + 1;
  }
  return false;
}

int runProgram(const std::vector<std::string>& args, const std::string& folder, const std::string& log,
               std::string& error) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // O_CLOEXEC keeps this descriptor out of the started program; the copies dup2 makes on 1 and 2
  // do not carry the flag.
  int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (output < 0) {
    error = "cannot write " + log + ": " + std::strerror(errno);
    return -1;
  }
  pid_t child = fork();
  if (child < 0) {
    error = std::string("cannot start ") + args[0] + ": " + std::strerror(errno);
    close(output);
    return -1;
  }
  if (child == 0) {
    // A failure to change folder, redirect or start the program ends the child with 127, so the
    // caller sees a status rather than -1.
    if (chdir(folder.c_str()) != 0 || dup2(output, 1) < 0 || dup2(output, 2) < 0) _exit(127);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(output);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      error = std::string("cannot wait for ") + args[0] + ": " + std::strerror(errno);
      return -1;
    }
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program killed by a signal reports 128 plus its number, such as 137 for signal 9.
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace koru::pack
