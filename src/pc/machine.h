// The emulated PC behind the program: a VGA (DAC, 64 KiB graphics window, input status register,
// CRT timing), the video BIOS mode switch, the BIOS keyboard buffer and the DOS services the
// runtime uses. The program runs on one thread bound to the machine; the run that shows it
// (host/run.h) watches the screen from another thread, or at the retraces, and presses keys.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "hw/dos.h"
#include "pc/attribute_controller.h"
#include "pc/clock.h"
#include "pc/console_device.h"
#include "pc/frame.h"
#include "pc/input_status.h"
#include "pc/keyboard_buffer.h"
#include "pc/vga_dac.h"
#include "pc/video_memory.h"

namespace pc {

// Whatever shows the machine's display: told of every mode switch, on the program thread, and the
// switch completes only when the call returns, as the BIOS call completes only once the display
// runs in the new mode. It is told of a switch into mode 13h once the machine runs in it, and of a
// switch to text mode while the machine still runs in mode 13h, its last picture as the program
// left it: a display that shows mode 13h from the one call to the other takes only frames of
// mode 13h (Machine::latest_frame), whatever thread it takes them on.
class DisplayHost {
 public:
  virtual ~DisplayHost() = default;
  virtual void video_mode_changed(VideoMode mode) = 0;
};

struct PortAccess {
  enum class Kind : std::uint8_t { out, in };
  Kind kind;
  std::uint16_t port;
  std::uint8_t value;
  friend bool operator==(const PortAccess&, const PortAccess&) = default;
};

// A WebAssembly build runs in a page, on the page's one thread (Machine::set_store_listener).
#ifdef __EMSCRIPTEN__
inline constexpr bool stores_have_listener = true;
#else
inline constexpr bool stores_have_listener = false;
#endif

struct MachineConfig {
  std::unique_ptr<Clock> clock;                // default: the host's real time
  std::unique_ptr<ConsoleDevice> console;      // default: the host's standard streams
  std::size_t free_memory = 512 * 1024;        // what DOS leaves the program's heap
  std::optional<std::int64_t> calendar_epoch;  // the calendar at power-on; default: the host's
};

class Machine {
 public:
  explicit Machine(MachineConfig config = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Runs a program image on the calling thread until it ends; gives its exit code.
  int run(void (*image)());

  // --- the bus, as the bound program reaches it ---
  void out(std::uint16_t port, std::uint8_t value);
  std::uint8_t in(std::uint16_t port);
  // Inline, with the traced store out of line: the field stores every pixel through here.
  void poke_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    const std::uint32_t linear = (std::uint32_t{segment} << 4) + offset;
    if (store_trace_) [[unlikely]]
      return traced_poke_byte(linear, value);
    if (linear - graphics_window_base < VideoMemory::window_size)
      vram_.store(static_cast<std::uint16_t>(linear - graphics_window_base), value);
    count_store();
  }
  void int10h(std::uint16_t ax);

  // --- DOS ---
  std::size_t dos_read(int handle, char* buffer, std::size_t size);
  std::size_t dos_write(int handle, const char* bytes, std::size_t size);
  bool dos_is_character_device(int handle) const;
  bool dos_key_available() const;
  std::uint8_t dos_read_key();
  dos::DateTime dos_date_time() const;
  dos::Arena dos_heap_arena();

  // --- for what shows the machine: the run that drives a front end, the capture tool ---
  void set_display(DisplayHost* display) { display_ = display; }
  VideoMode video_mode() const { return mode_.load(std::memory_order_acquire); }
  KeyboardBuffer& keyboard() { return keyboard_; }
  Clock& clock() { return *clock_; }
  void latest_frame(Frame& frame) const;
  // Called on the program thread whenever it reaches the start of a retrace, after that frame's
  // palette is published.
  void set_retrace_listener(std::function<void(std::int64_t frame)> listener);
  // In a page the program shares its one thread with the page, and while it paints the field it
  // waits for nothing: this is called on that thread after every stores_per_store_listener
  // stores into memory, so that the run can give the page a turn. Only where
  // stores_have_listener: native builds, whose front ends have threads of their own, keep the
  // store as cheap as a store. After every store: a pixel of a field of a thousand points takes
  // a sixth of a millisecond, and the page's frames come every 16; the listener decides how
  // often to look at the clock.
  static constexpr int stores_per_store_listener = 1;
  void set_store_listener(std::function<void()> listener);

  // --- inspection: the hardware's state and traffic as a debugger sees them ---
  // The units themselves. Reading them from another thread while the program runs is safe for
  // video memory (its bytes are atomic) and the retrace count; the DAC and the console belong to
  // the program's thread.
  VgaDac& dac() { return dac_; }
  VideoMemory& video_memory() { return vram_; }
  ConsoleDevice& console() { return *console_; }
  // The retraces the program has seen begin.
  std::int64_t retraces_seen() const { return retraces_seen_.load(std::memory_order_acquire); }
  // The calendar second of the program's last reading of the date and time (a host that offers
  // to repeat the run needs the second its random source was seeded from); none before one.
  // On the program's thread.
  std::optional<std::int64_t> calendar_second_read() const { return calendar_second_read_; }
  // Records every port access, in order.
  void set_port_trace(std::vector<PortAccess>* trace) { trace_ = trace; }
  // Records the linear address of every byte the program stores into memory.
  void set_store_trace(std::vector<std::uint32_t>* trace) { store_trace_ = trace; }

 private:
  static constexpr std::uint32_t graphics_window_base = 0xA0000;

  std::uint8_t read_p3da();
  void traced_poke_byte(std::uint32_t linear, std::uint8_t value);
  void publish_frame(std::int64_t frame);
  void set_mode(std::uint8_t mode);
  void load_mode(VideoMode mode, bool keep_memory);

  std::unique_ptr<Clock> clock_;
  std::unique_ptr<ConsoleDevice> console_;
  std::vector<std::byte> free_memory_;
  std::optional<std::int64_t> calendar_epoch_;
  mutable std::optional<std::int64_t> calendar_second_read_;

  VgaDac dac_;
  AttributeController attribute_;
  InputStatus input_status_;
  VideoMemory vram_;
  KeyboardBuffer keyboard_;
  std::atomic<VideoMode> mode_{VideoMode::text_80x25};
  DisplayHost* display_ = nullptr;
  std::optional<std::uint8_t> pending_scan_code_;  // the second half of an extended key
  std::vector<PortAccess>* trace_ = nullptr;
  std::vector<std::uint32_t>* store_trace_ = nullptr;

  std::atomic<std::int64_t> retraces_seen_{0};

  mutable std::mutex frame_mutex_;
  Palette published_palette_{};
  Colours published_colours_{};
  std::int64_t published_frame_ = -1;
  std::function<void(std::int64_t)> retrace_listener_;

  void count_store() {
    if constexpr (stores_have_listener) {
      if (--stores_until_listener_ == 0) [[unlikely]]
        call_store_listener();
    }
  }
  void call_store_listener();
  int stores_until_listener_ = stores_per_store_listener;
  std::function<void()> store_listener_;
};

// Raised by DOS function 4Ch to unwind the program thread back to Machine::run.
struct ProgramExit {
  int code;
};

}  // namespace pc
