#include "pc/machine.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "pc/bios_palette.h"
#include "pc/bus_binding.h"
#include "pc/crt_timing.h"

namespace pc {
namespace {

constexpr std::uint16_t port_attribute_address_data = 0x3C0;
constexpr std::uint16_t port_attribute_data_read = 0x3C1;
constexpr std::uint16_t port_pel_mask = 0x3C6;
constexpr std::uint16_t port_pel_read_address = 0x3C7;  // written; read, the DAC state
constexpr std::uint16_t port_pel_write_address = 0x3C8;
constexpr std::uint16_t port_pel_data = 0x3C9;
constexpr std::uint16_t port_input_status_1 = 0x3DA;

}  // namespace

Machine::Machine(MachineConfig config)
    : clock_(config.clock ? std::move(config.clock) : std::make_unique<RealClock>()),
      console_(config.console ? std::move(config.console) : std::make_unique<HostConsole>()),
      free_memory_(config.free_memory),
      calendar_epoch_(config.calendar_epoch) {
  attribute_.load(mode03_attribute_registers());  // as the BIOS left it at power-on
}

Machine::~Machine() = default;

int Machine::run(void (*image)()) {
  BusBinding binding(*this);
  try {
    image();
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
  return 0;
}

// --- ports ---

void Machine::out(std::uint16_t port, std::uint8_t value) {
  if (trace_) trace_->push_back({PortAccess::Kind::out, port, value});
  switch (port) {
    case port_attribute_address_data:
      attribute_.write_p3c0(value);
      break;
    case port_pel_mask:
      dac_.write_p3c6(value);
      break;
    case port_pel_read_address:
      dac_.write_p3c7(value);
      break;
    case port_pel_write_address:
      dac_.write_p3c8(value);
      break;
    case port_pel_data:
      dac_.write_p3c9(value);
      break;
    default:
      break;  // nothing else is decoded
  }
}

std::uint8_t Machine::in(std::uint16_t port) {
  std::uint8_t value = 0xFF;  // an undecoded port reads as the floating bus
  switch (port) {
    case port_attribute_address_data:
      value = attribute_.read_p3c0();
      break;
    case port_attribute_data_read:
      value = attribute_.read_p3c1();
      break;
    case port_pel_mask:
      value = dac_.read_p3c6();
      break;
    case port_pel_read_address:
      value = dac_.read_p3c7();
      break;
    case port_pel_write_address:
      value = dac_.read_p3c8();
      break;
    case port_pel_data:
      value = dac_.read_p3c9();
      break;
    case port_input_status_1:
      value = read_p3da();
      break;
    default:
      break;
  }
  if (trace_) trace_->push_back({PortAccess::Kind::in, port, value});
  return value;
}

// 3DAh: the CRT's status (pc/input_status.h); reading it also resets the attribute controller's
// flip-flop to address.
std::uint8_t Machine::read_p3da() {
  const InputStatus::Sample sample = input_status_.read_p3da(*clock_);
  attribute_.reset_flip_flop();
  if (sample.retrace_began >= 0) [[unlikely]] {
    retraces_seen_.fetch_add(1, std::memory_order_acq_rel);
    publish_frame(sample.retrace_began);
  }
  return sample.value;
}

// The palette at the start of a retrace is the one the frame just scanned out was shown in.
void Machine::publish_frame(std::int64_t frame) {
  {
    std::lock_guard lock(frame_mutex_);
    dac_.copy_shown(published_palette_, published_colours_);
    published_frame_ = frame;
  }
  if (retrace_listener_) retrace_listener_(frame);
}

void Machine::set_retrace_listener(std::function<void(std::int64_t)> listener) {
  retrace_listener_ = std::move(listener);
}

void Machine::set_store_listener(std::function<void()> listener) {
  store_listener_ = std::move(listener);
}

void Machine::call_store_listener() {
  stores_until_listener_ = stores_per_store_listener;
  if (store_listener_) store_listener_();
}

void Machine::latest_frame(Frame& frame) const {
  const std::int64_t current = crt::retrace_index(clock_->now());
  {
    // The mode and what goes with it as one mode switch left them (set_mode); the pixels after
    // them, so that a frame of mode 13h has the screen its switch cleared.
    std::lock_guard lock(frame_mutex_);
    frame.mode = video_mode();
    frame.overscan = attribute_.overscan_colour();
    // While the program paces itself on the retrace, show the palette of the last frame it
    // reached; otherwise (the picture being painted) the DAC as it is.
    if (published_frame_ >= 0 && published_frame_ >= current - 2) {
      frame.palette = published_palette_;
      frame.colours = published_colours_;
      frame.number = published_frame_;
    } else {
      dac_.copy_shown(frame.palette, frame.colours);
      frame.number = -1;
    }
  }
  const std::uint64_t generation = vram_.generation();
  if (frame.pixels_generation != generation) {
    vram_.copy_screen(frame.pixels);
    frame.pixels_generation = generation;
  }
}

// --- memory ---

void Machine::traced_poke_byte(std::uint32_t linear, std::uint8_t value) {
  store_trace_->push_back(linear);
  if (linear - graphics_window_base < VideoMemory::window_size)
    vram_.store(static_cast<std::uint16_t>(linear - graphics_window_base), value);
}

// --- video BIOS ---

void Machine::int10h(std::uint16_t ax) {
  const std::uint8_t function = ax >> 8;
  if (function == 0x00) set_mode(ax & 0xFF);
}

// INT 10h function 00h. Bit 7 of the mode number asks the BIOS to keep video memory as it is.
//
// The display shows mode 13h only while the machine runs in it, so that every frame it takes
// there is a frame of mode 13h: it is told of a switch to text mode before anything of mode 13h
// changes, and of a switch into mode 13h once all of it is in place. Leaving mode 13h, the
// frames the retraces published are dropped first, so that the last picture the display takes
// has the DAC as the program left it, not the palette of a frame before its last writes.
void Machine::set_mode(std::uint8_t mode_number) {
  VideoMode mode;
  switch (mode_number & 0x7F) {
    case 0x13:
      mode = VideoMode::graphics_320x200;
      break;
    case 0x03:
      mode = VideoMode::text_80x25;
      break;
    default:
      return;  // a mode this adapter lacks: the BIOS does nothing
  }
  if (mode == VideoMode::text_80x25) {
    {
      std::lock_guard lock(frame_mutex_);
      published_frame_ = -1;
    }
    if (display_) display_->video_mode_changed(mode);
  }
  {
    // One step for whoever takes a frame meanwhile: all of the old mode or all of the new.
    std::lock_guard lock(frame_mutex_);
    load_mode(mode, (mode_number & 0x80) != 0);
    published_frame_ = -1;
    mode_.store(mode, std::memory_order_release);
  }
  if (mode == VideoMode::graphics_320x200 && display_) display_->video_mode_changed(mode);
}

// Like the VGA BIOS, a mode switch loads the attribute controller's registers (the border back to
// index 0), sets the PEL mask to FFh and leaves the DAC in write mode at entry 0; mode 13h also
// clears its screen, unless asked to keep it, and loads its default palette.
void Machine::load_mode(VideoMode mode, bool keep_memory) {
  if (mode == VideoMode::graphics_320x200) {
    if (!keep_memory) vram_.fill(0);
    attribute_.load(mode13_attribute_registers());
  } else {
    attribute_.load(mode03_attribute_registers());
  }
  dac_.write_p3c6(0xFF);
  dac_.write_p3c8(0);
  if (mode == VideoMode::graphics_320x200) dac_.load(default_mode13_palette());
}

// --- DOS ---

std::size_t Machine::dos_read(int handle, char* buffer, std::size_t size) {
  return handle == dos::stdin_handle ? console_->read(buffer, size) : 0;
}

std::size_t Machine::dos_write(int handle, const char* bytes, std::size_t size) {
  if (handle != dos::stdout_handle && handle != dos::stderr_handle) return 0;
  return console_->write(handle, bytes, size);
}

bool Machine::dos_is_character_device(int handle) const {
  return console_->is_character_device(handle);
}

bool Machine::dos_key_available() const {
  return pending_scan_code_.has_value() || keyboard_.key_waiting();
}

std::uint8_t Machine::dos_read_key() {
  if (pending_scan_code_) {
    const std::uint8_t scan = *pending_scan_code_;
    pending_scan_code_.reset();
    return scan;
  }
  if (!clock_->advances_by_itself() && !keyboard_.key_waiting()) {
    // Nothing can press a key while virtual time stands still: a program waiting here would
    // wait forever.
    std::fputs("emulated PC: the program waits for a key that no one will press\n", stderr);
    std::abort();
  }
  const Keystroke key = keyboard_.take();
  if (key.character == 0) pending_scan_code_ = key.scan_code;
  return key.character;
}

dos::DateTime Machine::dos_date_time() const {
  timespec ts{};
  if (calendar_epoch_) {
    const Nanos elapsed = clock_->now();
    ts.tv_sec = static_cast<time_t>(*calendar_epoch_ + elapsed / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(elapsed % 1'000'000'000);
  } else {
    clock_gettime(CLOCK_REALTIME, &ts);
  }
  calendar_second_read_ = ts.tv_sec;
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(ts.tv_nsec / 10'000'000)};
}

dos::Arena Machine::dos_heap_arena() {
  return {free_memory_.data(), free_memory_.size()};
}

}  // namespace pc
