// Arbitrary console input read through several consecutive console_read_int calls on an emulated
// PC, delivered in chunks of sizes taken from the first two input bytes. Every read is checked
// against a reference parse of the same bytes written straight from the notation (the value, the
// text as typed and whether the number fits in 16 bits), and the stream's
// promises are checked at the device: each prompt is out before input is asked for, a failed
// stream asks for nothing more and flushes nothing, the end of input is never read past.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "dialogue_notation.h"
#include "pc/bus_binding.h"
#include "pc/console_device.h"
#include "pc/machine.h"
#include "runtime/console.h"
#include "runtime/number_notation.h"

namespace {

constexpr int reads_per_input = 6;
constexpr std::string_view prompt = "? ";

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "console_read_int: %s\n", what);
  std::abort();
}

// Input in chunks that alternate between two sizes, as a pipe or a terminal may split it.
class ChunkedConsole final : public pc::ConsoleDevice {
 public:
  void reset(std::string_view input, std::size_t first_chunk, std::size_t second_chunk) {
    input_ = input;
    position_ = 0;
    chunks_[0] = first_chunk;
    chunks_[1] = second_chunk;
    next_chunk_ = 0;
    reads_ = 0;
    ended_ = false;
    past_end_mark_ = false;
    output_.clear();
  }

  std::size_t read(char* buffer, std::size_t size) override {
    if (ended_) fail("read again after the end of input");
    if (past_end_mark_) fail("read on after a Ctrl-Z");
    ++reads_;
    // The prompt written before this read must already be out.
    if (!output_.ends_with(prompt)) fail("input asked for before the prompt was flushed");
    std::size_t n = std::min({chunks_[next_chunk_], size, input_.size() - position_});
    next_chunk_ ^= 1;
    input_.copy(buffer, n, position_);
    position_ += n;
    past_end_mark_ = std::string_view(buffer, n).find('\x1a') != std::string_view::npos;
    if (n == 0) ended_ = true;
    return n;
  }

  std::size_t write(int handle, const char* bytes, std::size_t size) override {
    if (handle == 1) output_.append(bytes, size);
    return size;
  }

  bool is_character_device(int handle) const override { return handle == 0; }

  int reads() const { return reads_; }
  std::size_t output_size() const { return output_.size(); }

 private:
  std::string_view input_;
  std::size_t position_ = 0;
  std::size_t chunks_[2] = {1, 1};
  int next_chunk_ = 0;
  int reads_ = 0;
  bool ended_ = false;
  bool past_end_mark_ = false;  // the last chunk held the DOS end-of-file mark
  std::string output_;
};

// What the console delivers of the input: CR dropped, Ctrl-Z the end.
std::string delivered_text(std::string_view raw) {
  std::string text;
  for (const char c : raw) {
    if (c == 0x1A) break;
    if (c != '\r') text.push_back(c);
  }
  return text;
}

struct Bench {
  Bench() {
    auto device = std::make_unique<ChunkedConsole>();
    console = device.get();
    pc::MachineConfig config;
    config.clock = std::make_unique<pc::VirtualClock>();
    config.console = std::move(device);
    config.free_memory = 0;
    config.calendar_epoch = 0;
    machine = std::make_unique<pc::Machine>(std::move(config));
  }
  ChunkedConsole* console;
  std::unique_ptr<pc::Machine> machine;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static Bench bench;
  // Chunks of 1 to 160 bytes: some longer than the runtime's line buffer asks for.
  const std::size_t first_chunk = 1 + data[0] % 160;
  const std::size_t second_chunk = 1 + data[1] % 160;
  const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
  bench.console->reset(input, first_chunk, second_chunk);

  pc::BusBinding binding(*bench.machine);
  runtime::console_reset();
  fuzzing::NotationReader reference(delivered_text(input));
  for (int i = 0; i < reads_per_input; ++i) {
    runtime::console_write(prompt.data());
    const bool was_failed = runtime::console_input_failed();
    const int reads_before = bench.console->reads();
    const std::size_t flushed_before = bench.console->output_size();

    constexpr std::int16_t untouched = 0x5A5A;
    std::int16_t value = untouched;
    runtime::console_read_int(&value);
    std::int16_t expected = untouched;
    const bool expected_ok = reference.read(expected);

    const bool ok = !runtime::console_input_failed();
    if (ok != expected_ok)
      fail(ok ? "read a number the notation does not have" : "failed a number");
    if (ok && value != expected) fail("read another value than the notation gives");
    if (!ok && value != untouched) fail("a failed read changed its target");
    if (ok && runtime::console_number_overflowed() == reference.fits())
      fail(reference.fits() ? "a number that fits said not to" : "a number too wide said to fit");
    // The text as typed, cut with "..." as the runtime cuts it.
    std::string typed = reference.text();
    if (was_failed) typed.clear();
    if (typed.size() > runtime::typed_number_size)
      typed = typed.substr(0, runtime::typed_number_size - 3) + "...";
    if (typed != runtime::console_number_text()) fail("the number's text is not what was typed");
    const std::string_view rest = runtime::console_rest_of_line();
    if (rest.size() > runtime::rest_of_line_size || rest.find('\n') != std::string_view::npos)
      fail("a rest of the line longer than a line");
    if (was_failed) {
      if (bench.console->reads() != reads_before) fail("a failed stream read more input");
      if (bench.console->output_size() != flushed_before) fail("a failed stream flushed output");
    }
  }
  return 0;
}
