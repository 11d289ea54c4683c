// A main() for the fuzz targets where libFuzzer is not linked (gcc builds): feeds every
// file named on the command line, or found under a folder named there, to the target
// once, so the seeds run under the sanitizers in every build. A name that does not exist,
// a file that cannot be read or a folder without files fails the run: a seed set that
// silently went missing would otherwise pass without testing anything.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool runFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    return true;
}

// The number of inputs run from `path`, or -1 when it names nothing usable.
int runPath(const std::filesystem::path &path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        int inputs = 0;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(path)) {
            if (!entry.is_regular_file())
                continue;
            if (!runFile(entry.path()))
                return -1;
            ++inputs;
        }
        if (inputs == 0)
            std::fprintf(stderr, "no seeds in %s\n", path.c_str());
        return inputs > 0 ? inputs : -1;
    }
    if (!std::filesystem::is_regular_file(path, error)) {
        std::fprintf(stderr, "no seed %s\n", path.c_str());
        return -1;
    }
    return runFile(path) ? 1 : -1;
}

} // namespace

int main(int argc, char **argv)
{
    int inputs = 0;
    bool failed = argc < 2;
    for (int i = 1; i < argc; ++i) {
        const int run = runPath(argv[i]);
        if (run < 0)
            failed = true;
        else
            inputs += run;
    }
    std::printf("%d inputs run\n", inputs);
    return failed ? 1 : 0;
}
