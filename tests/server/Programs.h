/*
 * Runs an outside executable for a test through posix_spawn, with stdin read from /dev/null and
 * stdout and stderr written to files named after it in a folder, then lets the test wait for it,
 * signal it and read what it printed. A Program owns one child by its pid. Both wait and kill reap
 * the child and clear the pid, and the destructor kills any child not yet reaped. run puts the
 * whole cycle together for one command, reading the files only after the child has ended.
 */
#pragma once

#include "testsupport/Eventually.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// POSIX declares no header for the process's own environment, so it is declared here for the
// constructor to copy.
extern char** environ;

namespace brindova::server::test {

// A program the test runs, its output going to files in `folder`; killed when it goes, if it
// still runs.
class Program {
public:
    Program(const std::filesystem::path& folder, const std::string& name, std::vector<std::string> args,
            std::vector<std::string> extraEnvironment = {})
        : m_out(folder / (name + ".out")), m_err(folder / (name + ".err"))
    {
        // The extra entries go first, then every entry of the test's own environment except its
        // BRINDOVA_RESULT_KEY_FILE setting, which the child never inherits.
        std::vector<std::string> environment = std::move(extraEnvironment);
        for (char** entry = environ; *entry; ++entry)
            if (!std::string_view(*entry).starts_with("BRINDOVA_RESULT_KEY_FILE="))
                environment.emplace_back(*entry);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // args.front() is taken as a path and not searched on PATH, so args must not be empty; the
        // pointer arrays point into args and environment, which both outlive the call.
        const int spawned = posix_spawn(&m_pid, args.front().c_str(), &actions, nullptr, pointers(args).data(),
                                        pointers(environment).data());
        // The actions are destroyed before any throw, so a failed spawn does not leak them.
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            throw std::runtime_error("cannot run " + args.front());
    }
    ~Program()
    {
        // A zero pid means the child was already reaped, or nothing ran.
        if (m_pid > 0)
            kill(SIGKILL);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The exit status, or -1 when it ended by a signal or had to be killed at the deadline.
    int wait(std::chrono::seconds deadline = std::chrono::seconds(120))
    {
        int status = 0;
        // With WNOHANG, waitpid answers 0 while the child still runs, so the poll stops once the
        // child has ended or waitpid fails.
        if (!brindova::test::eventually("the program's end", [&] { return ::waitpid(m_pid, &status, WNOHANG) != 0; },
                                        deadline)) {
            ADD_FAILURE() << "the program did not end in time";
            // kill also reaps the child, so it is not left behind as a zombie.
            kill(SIGKILL);
            return -1;
        }
        // The child is reaped now, so the destructor must not signal this pid again.
        m_pid = 0;
        // A child that exited with 3 gives 3, and one ended by SIGTERM gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void kill(int signal)
    {
        // A second kill, or a kill after wait, does nothing.
        if (m_pid <= 0)
            return;
        ::kill(m_pid, signal);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = 0;
    }

    std::string out() const { return read(m_out); }
    std::string err() const { return read(m_err); }

private:
    // A file that cannot be opened reads as an empty string, because the stream's iterator starts
    // at its end.
    static std::string read(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Builds an argv-style array that ends in nullptr; the pointers stay valid only while the
    // strings are not changed.
    static std::vector<char*> pointers(std::vector<std::string>& strings)
    {
        std::vector<char*> list;
        for (std::string& s : strings)
            list.push_back(s.data());
        list.push_back(nullptr);
        return list;
    }

    std::filesystem::path m_out, m_err;
    pid_t m_pid = 0;
};

// What a command printed and how it ended.
struct Ran {
    int status = -1;
    std::string out, err;
};

// The output files are named "command", so two runs in one folder overwrite each other's output.
inline Ran run(const std::filesystem::path& folder, std::vector<std::string> args,
               std::vector<std::string> environment = {})
{
    Program program(folder, "command", std::move(args), std::move(environment));
    Ran ran;
    ran.status = program.wait();
    ran.out = program.out();
    ran.err = program.err();
    return ran;
}

} // namespace brindova::server::test
