// The built programs run as processes of their own: standard output and error into files, an
// exit status, and a limit on the real time they may take.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zvtest {

inline std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Program {
 public:
  // `folder` (ending with '/') receives NAME.out and NAME.err, and the protected store's keys.
  Program(std::string folder, std::string name)
      : m_out(folder + name + ".out"), m_err(folder + name + ".err"), m_keys("ZV_KEYSTORE_DIR=" + folder + "keys/") {}
  ~Program() { kill(); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool start(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The programs' logs are part of what is checked: the switch that silences them stays here.
    // Keys stay out of the home folder.
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("ZV_LOG_QUIET=", 0) != 0 && v.rfind("ZV_KEYSTORE_DIR=", 0) != 0) env.push_back(*e);
    }
    env.push_back(const_cast<char*>(m_keys.c_str()));
    env.push_back(nullptr);
    const int rc = posix_spawn(&m_pid, args[0], &fa, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) m_pid = -1;
    return rc == 0;
  }

  // The exit status once it ended within `seconds`; -1 when it had to be killed (or never ran).
  int wait(double seconds) {
    if (m_pid <= 0) return -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      int st = 0;
      const pid_t r = ::waitpid(m_pid, &st, WNOHANG);
      if (r == m_pid) {
        m_pid = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
      }
      if (r < 0 || std::chrono::steady_clock::now() > end) {
        kill();
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // Polls standard output until it holds the text; false after `seconds`.
  bool waitForOutput(const std::string& text, double seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (out().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return out().find(text) != std::string::npos;
  }

  // SIGTERM, then SIGKILL when it does not go within two seconds.
  void stop() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    if (wait(2) < 0) kill();
  }

  void kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    int st = 0;
    ::waitpid(m_pid, &st, 0);
    m_pid = -1;
  }

  std::string out() const { return readWhole(m_out); }
  std::string err() const { return readWhole(m_err); }

 private:
  std::string m_out, m_err, m_keys;
  pid_t m_pid = -1;
};

// The lines of a text, without their line ends; a last line without one counts too.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) out.push_back(line);
  return out;
}

}  // namespace zvtest
