// The sieve in front of the program's bus connections, with GLib's rules: arbitrary bytes in
// arbitrary pieces (the first byte sets the piece size). What passed, what
// waits and what is ready are never more than came in: nothing it holds
// grows past its input.
#include "platform/com/BusSieve.h"
#include "platform/com/SievedBus.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t piece = std::size_t(data[0]) + 1;
    ++data;
    --size;
    win::BusSieve sieve(win::GLibMessageRules());
    std::vector<std::uint8_t> out(size + 1);
    std::size_t passed = 0;
    for (std::size_t at = 0; at < size; at += piece) {
        const std::size_t count = piece < size - at ? piece : size - at;
        sieve.feed(data + at, count);
        passed += sieve.take(out.data() + passed, out.size() - passed);
        if (passed + sieve.waiting() + sieve.ready() > at + count)
            std::abort();
    }
    return 0;
}
