// The automatic mode rewrites the user's file in place. Whatever happens to
// the program while it does (it is killed, the disk is full, the file may not
// grow), the file must afterwards be either the untouched original or the
// complete new file, and a failure must be reported by the exit status.
//
// The same holds when somebody else saves into the file while the program
// works: the newer file stays. A display that cannot be opened changes
// nothing but the message box.
//
// Usage: save_faults_e2e TAVLO_PROGRAM kill [RUNS]
//        save_faults_e2e TAVLO_PROGRAM file-size-limit
//        save_faults_e2e TAVLO_PROGRAM full-disk
//        save_faults_e2e TAVLO_PROGRAM changed-meanwhile
//        save_faults_e2e TAVLO_PROGRAM stale-display
// Exit status 0 passed, 1 failed, 77 skipped (CTest's SKIP_RETURN_CODE).

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/bitmap.h"
#include "platform/memory_stream.h"
#include "png/png_image.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr int kSkipped = 77;
const char* const kTemporaryMark = ".tavlo-tmp-";

std::string program;  // the tavlo program under test

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "FAILED: %s\n", message.c_str());
    std::exit(1);
}

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) Fail("cannot write " + path.string());
}

// A truecolour picture of 7-bit noise, stored without compression, which
// the automatic mode makes only an eighth smaller: about 1 MB on disk, as
// much as a photograph of that size.
Bytes NoisePng() {
    tavlo::Bitmap bitmap;
    if (!bitmap.Create(600, 560, 24)) Fail("cannot make the test picture");
    std::mt19937 random(7);
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        uint8_t* row = bitmap.Row(y);
        for (int32_t x = 0; x < bitmap.Width() * 3; ++x) row[x] = uint8_t(random() & 0x7F);
    }
    tavlo::PngImage image;
    image.ConvertFromBitmap(bitmap);
    image.CompressionLevel = 0;
    tavlo::MemoryStream stream;
    image.SaveToStream(stream);
    return stream.Bytes();
}

// What a limit or the environment is set to in the program before it starts.
struct ChildSetup {
    std::optional<rlim_t> fileSizeLimit;
    int errorPipe = -1;             // standard error goes here when set
    const char* display = nullptr;  // an X display, instead of none
};

pid_t Start(const fs::path& file, const ChildSetup& setup = {}) {
    const pid_t pid = ::fork();
    if (pid < 0) Fail(std::string("fork: ") + std::strerror(errno));
    if (pid > 0) return pid;
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    if (setup.errorPipe >= 0) {
        // A pipe, which neither a file size limit nor a full disk stops.
        ::dup2(setup.errorPipe, STDERR_FILENO);
    } else if (!std::getenv("TAVLO_E2E_VERBOSE")) {
        ::dup2(null, STDERR_FILENO);
    }
    // No display: the automatic mode must neither need one nor wait for one.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (setup.display) {
        ::setenv("DISPLAY", setup.display, 1);
        ::unsetenv("QT_QPA_PLATFORM");
    }
    // As a shell leaves it: a file growing over the limit ends the program,
    // unless the program itself sees to it.
    ::signal(SIGXFSZ, SIG_DFL);
    if (setup.fileSizeLimit) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = *setup.fileSizeLimit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Whatever goes wrong, the program must not wait forever.
    ::alarm(300);
    const std::string path = file.string();
    char* const arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()),
                               const_cast<char*>("/o"), nullptr};
    ::execv(program.c_str(), arguments);
    std::_Exit(127);
}

// The exit status, or -signal when a signal ended the program.
int Wait(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) Fail(std::string("waitpid: ") + std::strerror(errno));
    }
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

// A started program whose standard error goes into a pipe.
struct Running {
    pid_t pid;
    int messages;  // the read end of the pipe
};

Running StartCapturingMessages(const fs::path& file, ChildSetup setup) {
    int ends[2];
    if (::pipe(ends) != 0) Fail(std::string("pipe: ") + std::strerror(errno));
    setup.errorPipe = ends[1];
    const pid_t pid = Start(file, setup);
    ::close(ends[1]);
    return {pid, ends[0]};
}

// Waits for the program's end; gives its exit status and what it wrote to
// standard error (a message is short enough for the pipe's buffer).
int FinishCapturingMessages(const Running& running, std::string& messages) {
    const int status = Wait(running.pid);
    char buffer[4096];
    messages.clear();
    for (ssize_t got; (got = ::read(running.messages, buffer, sizeof buffer)) > 0;)
        messages.append(buffer, size_t(got));
    ::close(running.messages);
    return status;
}

int RunCapturingMessages(const fs::path& file, const ChildSetup& setup, std::string& messages) {
    return FinishCapturingMessages(StartCapturingMessages(file, setup), messages);
}

// Temporary files of interrupted saves beside the file; anything else in the
// folder is a failure.
std::vector<fs::path> TemporaryFilesBeside(const fs::path& file) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        if (entry.path() == file) continue;
        const std::string name = entry.path().filename().string();
        if (name.rfind(kTemporaryMark, 0) != 0) Fail("unexpected file beside the picture: " + name);
        found.push_back(entry.path());
    }
    return found;
}

std::string Describe(const Bytes& have, const Bytes& original, const Bytes& replaced) {
    auto firstDifference = [&have](const Bytes& want) {
        const size_t n = std::min(have.size(), want.size());
        size_t at = 0;
        while (at < n && have[at] == want[at]) ++at;
        return at;
    };
    return "have " + std::to_string(have.size()) + " bytes; the original has " +
           std::to_string(original.size()) + " (first difference at " +
           std::to_string(firstDifference(original)) + "), the new file " +
           std::to_string(replaced.size()) + " (first difference at " +
           std::to_string(firstDifference(replaced)) + ")";
}

fs::path MakeFolder() {
    std::string pattern = (fs::temp_directory_path() / "tavlo-e2e-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) Fail(std::string("mkdtemp: ") + std::strerror(errno));
    return pattern;
}

// Runs the program once to the end and gives the file it writes.
Bytes OptimisedOnce(const fs::path& file, const Bytes& original) {
    WriteAll(file, original);
    const int status = Wait(Start(file));
    if (status != 0)
        Fail("the automatic mode failed on the test picture (status " + std::to_string(status) +
             ")");
    const Bytes replaced = ReadAll(file);
    if (replaced == original) Fail("the automatic mode left the test picture as it was");
    return replaced;
}

// Watches a folder for the temporary file of a save: its creation (when it
// gets its name) and its rename over the picture, which ends the save. The
// two may arrive in one read, so every event seen is kept until asked for.
class SaveWatcher {
  public:
    explicit SaveWatcher(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_FROM) < 0)
            Fail(std::string("inotify: ") + std::strerror(errno));
    }
    ~SaveWatcher() { ::close(fd_); }

    // Waits until a temporary file is created (or renamed) or the time runs
    // out; true when it happened.
    bool WaitFor(uint32_t mask, Clock::time_point until) {
        for (;;) {
            ReadEvents();
            if (seen_ & mask) {
                seen_ &= ~mask;
                return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0) return false;
            pollfd poll{fd_, POLLIN, 0};
            ::poll(&poll, 1, int(std::min<int64_t>(left.count(), 1000)));
        }
    }

  private:
    void ReadEvents() {
        alignas(inotify_event) char buffer[4096];
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::strstr(event->name, kTemporaryMark)) seen_ |= event->mask;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }

    int fd_;
    uint32_t seen_ = 0;
};

int KillTest(int runs) {
    const fs::path folder = MakeFolder();
    const fs::path file = folder / "picture.png";
    const Bytes original = NoisePng();

    // Calibrate: how long a whole run takes, and how long the save itself,
    // from the temporary file's creation to its rename.
    Bytes replaced;
    Clock::duration whole{}, saving{};
    for (int i = 0; i < 3; ++i) {
        WriteAll(file, original);
        SaveWatcher watcher(folder);
        const auto start = Clock::now();
        const pid_t pid = Start(file);
        const bool created = watcher.WaitFor(IN_CREATE, start + std::chrono::seconds(120));
        const auto saveStart = Clock::now();
        const bool renamed = watcher.WaitFor(IN_MOVED_FROM, saveStart + std::chrono::seconds(120));
        saving = std::max(saving, Clock::now() - saveStart);
        if (Wait(pid) != 0 || !created || !renamed)
            Fail("the automatic mode failed on the test picture");
        whole = std::max(whole, Clock::now() - start);
        const Bytes written = ReadAll(file);
        if (i > 0 && written != replaced)
            Fail("the automatic mode wrote different files for the same picture");
        replaced = written;
    }
    std::printf("picture %zu bytes, optimised %zu bytes; a run takes %lld ms, its save %lld ms\n",
                original.size(), replaced.size(),
                (long long)std::chrono::duration_cast<std::chrono::milliseconds>(whole).count(),
                (long long)std::chrono::duration_cast<std::chrono::milliseconds>(saving).count());

    // Kills aim at any moment of the whole run, at its second half (where the
    // new file is encoded and written) and at the step that puts the finished
    // file in place: from the temporary file getting its name to a little
    // past its rename in the longest such step seen.
    std::mt19937_64 random(2026);
    int untouched = 0, complete = 0, finished = 0;
    std::set<std::string> leftovers;
    for (int run = 0; run < runs; ++run) {
        WriteAll(file, original);
        SaveWatcher watcher(folder);
        const auto start = Clock::now();
        const pid_t pid = Start(file);
        if (run % 4 == 0) {
            std::uniform_int_distribution<int64_t> moment(0, whole.count() * 11 / 10);
            std::this_thread::sleep_until(start + Clock::duration(moment(random)));
        } else if (run % 4 == 1) {
            // The second half of a run: encoding and writing the new file.
            std::uniform_int_distribution<int64_t> moment(whole.count() / 2,
                                                          whole.count() * 11 / 10);
            std::this_thread::sleep_until(start + Clock::duration(moment(random)));
        } else if (watcher.WaitFor(IN_CREATE, start + whole * 3 + std::chrono::seconds(5))) {
            std::uniform_int_distribution<int64_t> moment(0, saving.count() * 5 / 4);
            std::this_thread::sleep_until(Clock::now() + Clock::duration(moment(random)));
        }
        ::kill(pid, SIGKILL);
        const int status = Wait(pid);

        const Bytes have = ReadAll(file);
        if (have == original) {
            ++untouched;
        } else if (have == replaced) {
            ++complete;
        } else {
            Fail("after kill " + std::to_string(run) +
                 " the file is neither the original nor the new file: " +
                 Describe(have, original, replaced));
        }
        if (status == 0) {
            ++finished;
            if (have != replaced) Fail("the program succeeded but the file is not the new one");
        } else if (status != -SIGKILL) {
            Fail("the program ended with status " + std::to_string(status) +
                 " before it was killed");
        }
        // A kill between naming and renaming the temporary file leaves it
        // behind (complete, never the picture itself) for a later run to
        // remove.
        for (const fs::path& temporary : TemporaryFilesBeside(file))
            leftovers.insert(temporary.filename().string());
    }
    // A run to the end removes what the killed ones left.
    OptimisedOnce(file, original);
    if (!TemporaryFilesBeside(file).empty())
        Fail("a run to the end did not remove the temporary files of killed runs");
    fs::remove_all(folder);
    std::printf(
        "%d runs: %d left the original, %d the complete new file (%d of them had finished); "
        "%zu temporary files of interrupted saves, removed by a later run\n",
        runs, untouched, complete, finished, leftovers.size());
    if (leftovers.empty())
        std::printf("note: no kill landed inside a save; the save window was too short to hit\n");
    return 0;
}

// The program may not grow any file past half the new file's size, so its
// save fails in the middle of writing.
int FileSizeLimitTest() {
    const fs::path folder = MakeFolder();
    const fs::path file = folder / "picture.png";
    const Bytes original = NoisePng();
    const Bytes replaced = OptimisedOnce(file, original);

    for (rlim_t limit : {rlim_t(0), rlim_t(replaced.size() / 2), rlim_t(replaced.size() - 1)}) {
        WriteAll(file, original);
        std::string messages;
        const int status = RunCapturingMessages(file, {limit, -1}, messages);
        const bool told = !messages.empty();
        if (!told) Fail("a save that could not be written failed without a message");
        if (status <= 0)
            Fail("a save that could not be written did not fail (status " + std::to_string(status) +
                 ")");
        if (ReadAll(file) != original)
            Fail("a failed save changed the file: " + Describe(ReadAll(file), original, replaced));
        if (!TemporaryFilesBeside(file).empty()) Fail("a failed save left a temporary file");
    }
    fs::remove_all(folder);
    std::printf(
        "saves stopped by a file size limit at the start, halfway and one byte short left the "
        "original\n");
    return 0;
}

// A real full disk: a small memory file system, mounted in a mount namespace
// of this test's own so nobody else sees it. Needs the right to mount.
int FullDiskTest() {
    const fs::path folder = MakeFolder();
    const fs::path file = folder / "picture.png";
    const Bytes original = NoisePng();
    const Bytes replaced = OptimisedOnce(file, original);
    fs::remove(file);

    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tavlo-e2e", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1536k") != 0) {
        std::printf("skipped: cannot mount a small file system here: %s\n", std::strerror(errno));
        fs::remove_all(folder);
        return kSkipped;
    }
    WriteAll(file, original);
    // Leave room for about a third of the new file.
    const fs::space_info space = fs::space(folder);
    const uint64_t leave = replaced.size() / 3;
    if (space.available > leave) {
        // Whatever of the filler fits; the disk is as full as it gets either way.
        std::ofstream filler(folder / "filler", std::ios::binary);
        const Bytes block(4096, 0x55);
        for (uint64_t written = 0; written + leave < space.available && filler;
             written += block.size())
            filler.write(reinterpret_cast<const char*>(block.data()),
                         std::streamsize(block.size()));
    }
    std::string messages;
    const int status = RunCapturingMessages(file, {}, messages);
    const bool told = !messages.empty();
    const Bytes have = ReadAll(file);
    fs::remove(folder / "filler");
    std::vector<fs::path> temporaries = TemporaryFilesBeside(file);
    ::umount2(folder.c_str(), MNT_DETACH);
    fs::remove_all(folder);
    if (status <= 0)
        Fail("a save onto a full disk did not fail (status " + std::to_string(status) + ")");
    if (have != original)
        Fail("a save onto a full disk changed the file: " + Describe(have, original, replaced));
    if (!temporaries.empty()) Fail("a save onto a full disk left a temporary file");
    if (!told) Fail("a save onto a full disk failed without a message");
    std::printf("a save onto a full disk failed and left the original\n");
    return 0;
}

// Waits until the program has read the file (and closed it again); false
// when that does not happen in time.
bool WaitUntilRead(const fs::path& file) {
    const int fd = ::inotify_init1(IN_CLOEXEC);
    if (fd < 0 || ::inotify_add_watch(fd, file.c_str(), IN_CLOSE_NOWRITE) < 0)
        Fail(std::string("inotify: ") + std::strerror(errno));
    pollfd poll{fd, POLLIN, 0};
    const bool read = ::poll(&poll, 1, 120000) == 1;
    ::close(fd);
    return read;
}

// Somebody saves into the picture after the program has read it, while it
// searches: the newer file stays, and the program says so.
int ChangedMeanwhileTest() {
    const fs::path folder = MakeFolder();
    const fs::path file = folder / "picture.png";
    const Bytes original = NoisePng();
    Bytes newer(original.rbegin(), original.rend());
    struct Change {
        const char* name;
        std::function<Bytes()> apply;  // gives what the file holds afterwards
    };
    const Change changes[] = {
        {"saved as a new file",
         [&] {
             WriteAll(folder / "newer.png", newer);
             fs::rename(folder / "newer.png", file);
             return newer;
         }},
        {"appended to",
         [&] {
             std::ofstream(file, std::ios::binary | std::ios::app) << "more";
             Bytes longer = original;
             longer.insert(longer.end(), {'m', 'o', 'r', 'e'});
             return longer;
         }},
        {"rewritten in place",
         [&] {
             WriteAll(file, newer);
             return newer;
         }},
    };
    for (const Change& change : changes) {
        WriteAll(file, original);
        const Running running = StartCapturingMessages(file, {});
        if (!WaitUntilRead(file)) Fail(std::string(change.name) + ": the program never read");
        const Bytes want = change.apply();
        std::string messages;
        const int status = FinishCapturingMessages(running, messages);
        if (status != 1)
            Fail(std::string(change.name) + ": status " + std::to_string(status) + ", want 1");
        if (ReadAll(file) != want)
            Fail(std::string(change.name) +
                 ": the newer file was overwritten: " + Describe(ReadAll(file), original, want));
        if (messages.find(file.string()) == std::string::npos)
            Fail(std::string(change.name) + ": the message does not name the file: " + messages);
        if (!TemporaryFilesBeside(file).empty())
            Fail(std::string(change.name) + ": a temporary file stayed");
    }
    fs::remove_all(folder);
    std::printf("a picture saved anew, appended to or rewritten during a run was left as it was\n");
    return 0;
}

// A display is named but nothing is there: the message goes to standard
// error and the program fails as it would without a display.
int StaleDisplayTest() {
    if (fs::exists("/tmp/.X11-unix/X99")) {
        std::printf("skipped: there is an X display :99 here\n");
        return kSkipped;
    }
    const fs::path folder = MakeFolder();
    std::string messages;
    ChildSetup setup;
    setup.display = ":99";
    const int status = RunCapturingMessages(folder / "missing.png", setup, messages);
    fs::remove_all(folder);
    if (status != 1) Fail("status " + std::to_string(status) + " with a stale display, want 1");
    if (messages.find("File not found.") == std::string::npos)
        Fail("no message on standard error with a stale display: " + messages);
    std::printf("a stale display left the message and status 1\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s TAVLO_PROGRAM kill [RUNS] | file-size-limit | full-disk | "
                     "changed-meanwhile | stale-display\n",
                     argv[0]);
        return 2;
    }
    program = argv[1];
    const std::string mode = argv[2];
    if (mode == "kill") return KillTest(argc > 3 ? std::atoi(argv[3]) : 200);
    if (mode == "file-size-limit") return FileSizeLimitTest();
    if (mode == "full-disk") return FullDiskTest();
    if (mode == "changed-meanwhile") return ChangedMeanwhileTest();
    if (mode == "stale-display") return StaleDisplayTest();
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
