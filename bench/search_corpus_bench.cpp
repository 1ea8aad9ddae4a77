// Corpus runner for the filter search and the automatic mode. For every PNG
// file of a folder it prints one table row:
//  - the plain sixteen-encoding loop against the fast search (time, ratio,
//    and whether both chose the same index);
//  - the floor of the automatic mode: decoding the file plus one level-9
//    deflate of the final filtered rows, the work no implementation can skip;
//  - `tavlo FILE /o` run as a child process (wall time, and peak memory as
//    /usr/bin/time reports it) beside
//    that floor, beside the plain search plus one decode (what it may cost at
//    most), and beside `optipng -o1` and `optipng -o2`, all on copies.
// Times are medians of --repeat runs.
//
// Usage: search_corpus_bench [--repeat N] [--tavlo PATH] [--optipng PATH] FOLDER
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "png/codec/deflater.h"
#include "png/held/image_data.h"
#include "png/idat_chunk.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"
#include "png/shrink/sixteen_sets/filter_search.h"

namespace {

namespace fs = std::filesystem;
using tavlo::PngImage;
using Clock = std::chrono::steady_clock;

struct Options {
    int Repeat = 3;
    std::string Tavlo;
    std::string Optipng = "/usr/bin/optipng";
    fs::path Folder;
};

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double MedianSeconds(int repeat, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) times.push_back(Seconds(work));
    return Median(times);
}

// Processor time of all threads of this process: what the work costs
// whatever else the machine is doing at the time.
double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Timing {
    double Wall = 0;
    double Processor = 0;
};

Timing MedianTiming(int repeat, const std::function<void()>& work) {
    std::vector<double> walls, processors;
    for (int i = 0; i < repeat; ++i) {
        const double before = ProcessorSeconds();
        walls.push_back(Seconds(work));
        processors.push_back(ProcessorSeconds() - before);
    }
    return {Median(walls), Median(processors)};
}

// A child process's wall time and peak resident memory.
struct ChildRun {
    double Seconds = 0;
    double PeakMiB = 0;
    bool Ok = false;
};

// The peak memory comes from /usr/bin/time, whose own small child execs the
// program: a child forked from this process would count the pages it shares
// with this one until its exec.
ChildRun RunChild(const std::vector<std::string>& command, const fs::path& scratch) {
    const std::string report = (scratch / "peak.txt").string();
    std::vector<std::string> arguments = {"/usr/bin/time", "-f", "%M", "-o", report};
    arguments.insert(arguments.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ChildRun run;
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) return run;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return run;
    run.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    double kilobytes = 0;
    if (std::FILE* file = std::fopen(report.c_str(), "r")) {
        if (std::fscanf(file, "%lf", &kilobytes) != 1) kilobytes = 0;
        std::fclose(file);
    }
    run.PeakMiB = kilobytes / 1024.0;
    return run;
}

// Runs a program on a fresh copy of the file each time: medians of time and memory.
ChildRun MedianChild(int repeat, const fs::path& file, const fs::path& scratch,
                     const std::function<std::vector<std::string>(const std::string&)>& command) {
    std::vector<double> times, peaks;
    bool ok = true;
    for (int i = 0; i < repeat; ++i) {
        const fs::path copy = scratch / file.filename();
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
        const ChildRun run = RunChild(command(copy.string()), scratch);
        ok = ok && run.Ok;
        times.push_back(run.Seconds);
        peaks.push_back(run.PeakMiB);
        fs::remove(copy);
    }
    return {Median(times), Median(peaks), ok};
}

bool Load(PngImage& image, const fs::path& file) {
    image.LoadFromFile(file.string());
    return image.ErrorCode == tavlo::NoError && image.Header();
}

double HeldMiB(const PngImage& image) {
    const tavlo::IhdrChunk& h = *image.Header();
    const double alpha = h.Alpha ? double(h.Width) * h.Height : 0;
    return (double(h.RowStride) * h.Height + alpha) / (1024.0 * 1024.0);
}

// Keeps the filtered rows instead of compressing them.
class KeepingDeflater : public tavlo::Deflater {
  public:
    void Feed(const uint8_t* bytes, uint32_t count) override {
        Rows.insert(Rows.end(), bytes, bytes + count);
    }
    void Finish() override {}
    bool Started() const override { return true; }
    std::vector<uint8_t> Rows;
};

// The filtered rows the automatic mode deflates at level 9.
std::vector<uint8_t> FilteredRows(PngImage& image, int trial) {
    tavlo::TrialFilterSet(trial, image);
    image.InterlaceMethod = 0;
    KeepingDeflater rows;
    tavlo::EncodeImageData(*static_cast<tavlo::IdatChunk*>(image.FindChunk("IDAT")), rows);
    return rows.Rows;
}

// One level-9 deflate of the rows with the saver's zlib settings.
double Level9Seconds(const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> out(deflateBound(nullptr, uLong(rows.size())) + 1024);
    return Seconds([&] {
        z_stream z{};
        deflateInit(&z, 9);
        z.next_in = const_cast<uint8_t*>(rows.data());
        z.avail_in = uInt(rows.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        deflate(&z, Z_FINISH);
        deflateEnd(&z);
    });
}

struct Row {
    std::string Name;
    double Megapixels = 0, HeldMiB = 0;
    Timing Plain, Fast;
    bool Agree = false;
    int Best = 0;
    double Floor = 0;
    // What `/o` may cost at most: the plain sixteen-set search plus one decode.
    double Budget = 0;
    ChildRun Auto, Opti1, Opti2;
};

Row Measure(const Options& o, const fs::path& file, const fs::path& scratch) {
    Row row;
    row.Name = file.filename().string();
    PngImage image;
    if (!Load(image, file)) return row;
    row.Megapixels = double(image.Width()) * image.Height() / 1e6;
    row.HeldMiB = HeldMiB(image);
    const double decode = MedianSeconds(o.Repeat, [&] {
        PngImage again;
        Load(again, file);
    });
    tavlo::StripChunks(image);
    int plainBest = 0, fastBest = 0;
    row.Plain = MedianTiming(o.Repeat, [&] { plainBest = tavlo::PlainFilterSearch(image); });
    row.Fast = MedianTiming(o.Repeat, [&] { fastBest = tavlo::FilterSearch(image); });
    row.Agree = plainBest == fastBest;
    row.Best = plainBest;
    const std::vector<uint8_t> rows = FilteredRows(image, plainBest);
    std::vector<double> level9;
    for (int i = 0; i < o.Repeat; ++i) level9.push_back(Level9Seconds(rows));
    row.Floor = decode + Median(level9);
    row.Budget = row.Plain.Wall + decode;
    if (!o.Tavlo.empty()) {
        row.Auto = MedianChild(o.Repeat, file, scratch, [&](const std::string& f) {
            return std::vector<std::string>{o.Tavlo, f, "/o"};
        });
    }
    if (fs::exists(o.Optipng)) {
        for (const char* level : {"-o1", "-o2"}) {
            ChildRun& run = level[2] == '1' ? row.Opti1 : row.Opti2;
            run = MedianChild(o.Repeat, file, scratch, [&](const std::string& f) {
                return std::vector<std::string>{o.Optipng, "-quiet", level, f};
            });
        }
    }
    return row;
}

void PrintHeader() {
    std::printf(
        "| image | MP | held MiB | plain s | fast s | fast/plain | processor time fast/plain | "
        "same "
        "index | floor s | /o s | /o / floor | optipng -o1 s | optipng -o2 s | /o / -o1 | /o peak "
        "MiB | peak - held MiB | /o / (plain + decode) |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
}

void PrintRow(const Row& r) {
    std::printf(
        "| %s | %.1f | %.1f | %.2f | %.2f | %.2f | %.2f | %s (%d) | %.2f | %.2f%s | %.2f | %.2f | "
        "%.2f | %.2f | %.1f | %.1f | %.2f |\n",
        r.Name.c_str(), r.Megapixels, r.HeldMiB, r.Plain.Wall, r.Fast.Wall,
        r.Fast.Wall / r.Plain.Wall, r.Fast.Processor / r.Plain.Processor, r.Agree ? "yes" : "NO",
        r.Best, r.Floor, r.Auto.Seconds, r.Auto.Ok ? "" : " (failed)", r.Auto.Seconds / r.Floor,
        r.Opti1.Seconds, r.Opti2.Seconds, r.Auto.Seconds / r.Opti1.Seconds, r.Auto.PeakMiB,
        r.Auto.PeakMiB - r.HeldMiB, r.Auto.Seconds / r.Budget);
    std::fflush(stdout);
}

double MaxOf(const std::vector<double>& values) {
    return *std::max_element(values.begin(), values.end());
}

void PrintSummary(const std::vector<Row>& rows) {
    std::vector<double> ratio, processor, autoFloor, autoOpti, overHeld, autoBudget;
    bool agree = true;
    for (const Row& r : rows) {
        ratio.push_back(r.Fast.Wall / r.Plain.Wall);
        processor.push_back(r.Fast.Processor / r.Plain.Processor);
        autoFloor.push_back(r.Auto.Seconds / r.Floor);
        autoOpti.push_back(r.Auto.Seconds / r.Opti1.Seconds);
        overHeld.push_back(r.Auto.PeakMiB - r.HeldMiB);
        autoBudget.push_back(r.Auto.Seconds / r.Budget);
        agree = agree && r.Agree;
    }
    std::printf("\nmedian fast/plain %.2f (max %.2f), processor time %.2f; all indexes agree: %s\n",
                Median(ratio), MaxOf(ratio), Median(processor), agree ? "yes" : "NO");
    std::printf("median /o / floor %.2f (max %.2f); median /o / optipng -o1 %.2f\n",
                Median(autoFloor), MaxOf(autoFloor), Median(autoOpti));
    std::printf("median /o / (plain search + decode) %.2f (max %.2f)\n", Median(autoBudget),
                MaxOf(autoBudget));
    std::printf("peak memory of /o above the held picture: median %.1f MiB, max %.1f MiB\n",
                Median(overHeld), MaxOf(overHeld));
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--repeat" && i + 1 < argc) {
            o.Repeat = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--tavlo" && i + 1 < argc) {
            o.Tavlo = argv[++i];
        } else if (a == "--optipng" && i + 1 < argc) {
            o.Optipng = argv[++i];
        } else {
            o.Folder = a;
        }
    }
    return !o.Folder.empty() && fs::is_directory(o.Folder);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr, "usage: %s [--repeat N] [--tavlo PATH] [--optipng PATH] FOLDER\n",
                     argv[0]);
        return 2;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(o.Folder)) {
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    const fs::path scratch =
        fs::temp_directory_path() / ("tavlo-bench-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    PrintHeader();
    std::vector<Row> rows;
    for (const fs::path& file : files) {
        rows.push_back(Measure(o, file, scratch));
        PrintRow(rows.back());
    }
    fs::remove_all(scratch);
    if (!rows.empty()) PrintSummary(rows);
    bool agree = true;
    for (const Row& r : rows) agree = agree && r.Agree;
    return agree ? 0 : 1;
}
