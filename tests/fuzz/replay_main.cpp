// Replays a fuzz target's corpus without libFuzzer: every file of the folders
// (or the files) named on the command line is handed to LLVMFuzzerTestOneInput
// once, so an input that once crashed a reader is tried again by every test run.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void replay(const std::filesystem::path& file, int& replayed)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
    std::fflush(stdout); // the name stands above whatever a crash prints
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ++replayed;
}

} // namespace

int main(int argc, char** argv)
{
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    replay(entry.path(), replayed);
        } else {
            replay(path, replayed);
        }
    }
    std::printf("%d inputs replayed\n", replayed);
    // A corpus that has gone missing must not pass as replayed.
    return replayed > 0 ? 0 : 1;
}
