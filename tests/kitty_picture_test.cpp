// kitty's graphics commands as the terminal front end writes them: base64 in pieces of at most
// 4096 bytes, m=1 on all but the last; the picture placed whole once over the largest 4:3 of
// whole cells, then only the rectangle that changed, compressed or in shared memory; and what
// deletes it.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base64_decoding.h"
#include "host/terminal/kitty_graphics_command.h"
#include "host/terminal/kitty_picture.h"

namespace {

std::string inflate(const std::string& compressed, std::size_t size) {
  std::string out(size, '\0');
  uLongf length = size;
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                       reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()),
            Z_OK);
  EXPECT_EQ(length, size);
  return out;
}

// One graphics command as written: its control data and its base64.
struct Command {
  std::string control;
  std::string payload;
};

std::vector<Command> commands_in(std::string_view out) {
  std::vector<Command> commands;
  for (std::size_t at = 0; (at = out.find("\x1b_G", at)) != std::string_view::npos;) {
    const std::size_t end = out.find("\x1b\\", at);
    const std::string_view body = out.substr(at + 3, end - at - 3);
    const std::size_t semicolon = body.find(';');
    commands.push_back(
        {std::string(body.substr(0, semicolon)), semicolon == std::string_view::npos
                                                     ? std::string()
                                                     : std::string(body.substr(semicolon + 1))});
    at = end + 2;
  }
  return commands;
}

// A control data key's value: "" when it has none.
std::string key(const std::string& control, const std::string& name) {
  for (std::size_t at = 0; at < control.size();) {
    const std::size_t end = std::min(control.find(',', at), control.size());
    const std::string pair = control.substr(at, end - at);
    if (pair.starts_with(name + "=")) return pair.substr(name.size() + 1);
    at = end + 1;
  }
  return "";
}

TEST(KittyCommand, Base64IsTheStandardAlphabetPadded) {
  const struct {
    const char* bytes;
    const char* text;
  } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
               {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\x00", "//4A"}};
  for (const auto& c : cases) {
    std::string out;
    host::append_base64(std::string_view(c.bytes, c.bytes[0] == '\xff' ? 3 : strlen(c.bytes)), out);
    EXPECT_EQ(out, c.text);
  }
}

TEST(KittyCommand, ASmallPayloadIsOneCommandWithoutM) {
  std::string out;
  host::append_kitty_command("a=q,i=31", "abc", out);
  EXPECT_EQ(out, "\x1b_Ga=q,i=31;YWJj\x1b\\");
  out.clear();
  host::append_kitty_command("a=d,d=I,i=5", "", out);
  EXPECT_EQ(out, "\x1b_Ga=d,d=I,i=5\x1b\\");
}

// Base64 of exactly 4096 bytes still goes whole; a byte more, and it goes in pieces.
TEST(KittyCommand, ALongPayloadGoesInPiecesOf4096WithMOnEach) {
  for (const std::size_t size : {std::size_t{3072}, std::size_t{3073}, std::size_t{100'000}}) {
    SCOPED_TRACE(size);
    std::string payload(size, '\0');
    for (std::size_t i = 0; i < size; ++i) payload[i] = static_cast<char>(i * 7 + i / 300);
    std::string out;
    host::append_kitty_command("a=T,f=24", payload, out);
    const std::vector<Command> commands = commands_in(out);
    const std::size_t base64 = (size + 2) / 3 * 4;
    ASSERT_EQ(commands.size(), (base64 + 4095) / 4096);
    std::string joined;
    for (std::size_t i = 0; i < commands.size(); ++i) {
      const Command& c = commands[i];
      joined += c.payload;
      const bool last = i + 1 == commands.size();
      if (commands.size() == 1) {
        EXPECT_EQ(c.control, "a=T,f=24");
      } else if (i == 0) {
        EXPECT_EQ(c.control, "a=T,f=24,m=1");
      } else {
        EXPECT_EQ(c.control, last ? "m=0" : "m=1") << "only m after the first";
      }
      if (!last) {
        EXPECT_EQ(c.payload.size(), 4096u);
      }
      EXPECT_LE(c.payload.size(), 4096u);
    }
    EXPECT_TRUE(decode_base64(joined) == payload);
  }
}

// A frame of pixel values rising to the right and down, up to 255, over a ramp of reds; `turn`
// rotates the colours by steps.
pc::Frame ramp_frame(int turn) {
  pc::Frame frame;
  frame.mode = pc::VideoMode::graphics_320x200;
  for (int y = 0; y < pc::screen_height; ++y)
    for (int x = 0; x < pc::screen_width; ++x)
      frame.pixels[std::size_t(y) * pc::screen_width + x] =
          static_cast<std::uint8_t>(std::min(x / 2 + y, 255));
  for (int i = 0; i < 256; ++i)
    frame.colours[i] = {static_cast<std::uint8_t>((i + turn) % 256), 0, 0};
  frame.pixels_generation = 1;
  return frame;
}

std::string rgb_of(const pc::Frame& frame, int x0, int y0, int width, int height) {
  std::string rgb;
  for (int y = y0; y < y0 + height; ++y)
    for (int x = x0; x < x0 + width; ++x) {
      const pc::Rgb8& c = frame.colours[frame.pixels[std::size_t(y) * pc::screen_width + x]];
      rgb += static_cast<char>(c.red);
      rgb += static_cast<char>(c.green);
      rgb += static_cast<char>(c.blue);
    }
  return rgb;
}

TEST(KittyPicture, IsPlacedWholeOnceOverTheLargest43OfWholeCellsCentred) {
  host::KittyPicture picture;
  picture.resize(100, 40, 9, 20);  // 900 x 800 px: 900 x 675 is 4:3, 33.75 rows: 34 rows
  const pc::Frame frame = ramp_frame(0);
  std::string out;
  ASSERT_TRUE(picture.update(frame, out));
  const auto& layout = picture.layout();
  EXPECT_EQ(layout.columns, 100);
  EXPECT_EQ(layout.rows, 34);
  EXPECT_EQ(layout.top, 3);
  EXPECT_EQ(layout.left, 0);
  // The screen cleared, the cursor on the first cell, the image sent and placed there.
  const std::size_t command = out.find("\x1b_G");
  EXPECT_EQ(out.substr(0, command), "\x1b[0m\x1b[2J\x1b[4;1H");
  const std::vector<Command> commands = commands_in(out);
  ASSERT_GE(commands.size(), 1u);
  const std::string& control = commands[0].control;
  EXPECT_EQ(key(control, "a"), "T");
  EXPECT_EQ(key(control, "i"), std::to_string(host::kitty_image_id));
  EXPECT_EQ(key(control, "f"), "24");
  EXPECT_EQ(key(control, "s"), "320");
  EXPECT_EQ(key(control, "v"), "200");
  EXPECT_EQ(key(control, "c"), "100");
  EXPECT_EQ(key(control, "r"), "34");
  EXPECT_EQ(key(control, "C"), "1") << "the cursor stays";
  EXPECT_EQ(key(control, "q"), "2") << "no answer among the keys";
  EXPECT_EQ(key(control, "o"), "z");
  std::string base64;
  for (const Command& c : commands) base64 += c.payload;
  EXPECT_TRUE(inflate(decode_base64(base64), 320 * 200 * 3) == rgb_of(frame, 0, 0, 320, 200));

  out.clear();
  EXPECT_FALSE(picture.update(frame, out)) << "nothing changed";
  EXPECT_EQ(out, "");
}

struct SharedObject {
  bool exists = false;
  std::string bytes;
};

SharedObject read_shared(const std::string& name) {
  SharedObject object;
  const int fd = shm_open(name.c_str(), O_RDONLY, 0);
  if (fd < 0) return object;
  object.exists = true;
  struct stat st {};
  fstat(fd, &st);
  object.bytes.resize(static_cast<std::size_t>(st.st_size));
  if (st.st_size > 0) {
    void* map = mmap(nullptr, object.bytes.size(), PROT_READ, MAP_SHARED, fd, 0);
    std::memcpy(object.bytes.data(), map, object.bytes.size());
    munmap(map, object.bytes.size());
  }
  close(fd);
  return object;
}

// In shared memory only the pixels whose colour changed are sent again, as the rectangle around
// them, written over the image's own pixels (X=1) on its root frame.
TEST(KittyPicture, InSharedMemorySendsOnlyTheRectangleThatChanged) {
  host::KittyPicture picture;
  picture.set_transport(host::KittyTransport::shared_memory);
  picture.resize(80, 25, 8, 16);
  pc::Frame frame = ramp_frame(0);
  std::string out;
  ASSERT_TRUE(picture.update(frame, out));
  shm_unlink(decode_base64(commands_in(out).at(0).payload).c_str());  // the terminal reads it
  // Values 100 and 101 show where x / 2 + y is one of them: x up to 203, y up to 101.
  frame.colours[100] = {1, 2, 3};
  frame.colours[101] = {4, 5, 6};
  out.clear();
  ASSERT_TRUE(picture.update(frame, out));
  const std::vector<Command> commands = commands_in(out);
  ASSERT_EQ(commands.size(), 1u);
  const std::string& control = commands[0].control;
  EXPECT_EQ(key(control, "a"), "f");
  EXPECT_EQ(key(control, "i"), std::to_string(host::kitty_image_id));
  EXPECT_EQ(key(control, "r"), "1");
  EXPECT_EQ(key(control, "X"), "1");
  EXPECT_EQ(key(control, "q"), "2");
  EXPECT_EQ(key(control, "x"), "0");
  EXPECT_EQ(key(control, "y"), "0");
  EXPECT_EQ(key(control, "s"), "204");
  EXPECT_EQ(key(control, "v"), "102");
  const std::string name = decode_base64(commands[0].payload);
  EXPECT_TRUE(read_shared(name).bytes == rgb_of(frame, 0, 0, 204, 102));
  shm_unlink(name.c_str());
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << "placed once only";
}

// Compressed in the command, a change goes as the whole image again, replacing the last in its
// place (the same image and placement): kitty shows no change written into a frame that way.
TEST(KittyPicture, CompressedSendsTheWholeImageAgainInItsPlace) {
  host::KittyPicture picture;
  picture.resize(80, 25, 8, 16);
  pc::Frame frame = ramp_frame(0);
  std::string out;
  ASSERT_TRUE(picture.update(frame, out));
  const std::string first_control = commands_in(out).at(0).control;
  frame.colours[100] = {1, 2, 3};
  out.clear();
  ASSERT_TRUE(picture.update(frame, out));
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << "the screen cleared again";
  const std::string first_cell = "\x1b[" + std::to_string(picture.layout().top + 1) + ";" +
                                 std::to_string(picture.layout().left + 1) + "H";
  EXPECT_TRUE(out.starts_with(first_cell + "\x1b_G")) << "not on its first cell";
  const std::vector<Command> commands = commands_in(out);
  ASSERT_GE(commands.size(), 1u);
  EXPECT_EQ(commands[0].control, first_control);
  std::string base64;
  for (const Command& c : commands) base64 += c.payload;
  EXPECT_TRUE(inflate(decode_base64(base64), 320 * 200 * 3) == rgb_of(frame, 0, 0, 320, 200));
  out.clear();
  EXPECT_FALSE(picture.update(frame, out));
  EXPECT_EQ(out, "");
}

// As kitty on the same machine takes them: the command names an object, the terminal reads it
// and unlinks it. Until it has, no other picture goes: the one after is skipped, its change sent
// with the next one the terminal can take.
TEST(KittyPicture, InSharedMemorySendsTheNextPictureOnlyOnceTheTerminalReadTheLast) {
  host::KittyPicture picture;
  picture.set_transport(host::KittyTransport::shared_memory);
  picture.resize(80, 25, 8, 16);
  pc::Frame frame = ramp_frame(0);
  std::string out;
  ASSERT_TRUE(picture.update(frame, out));
  std::vector<Command> commands = commands_in(out);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(key(commands[0].control, "t"), "s");
  EXPECT_EQ(key(commands[0].control, "o"), "");
  EXPECT_LT(out.size(), 160u);
  const std::string first = decode_base64(commands[0].payload);
  EXPECT_TRUE(first.starts_with("/lavalamp-" + std::to_string(getpid()) + "-")) << first;
  EXPECT_TRUE(read_shared(first).bytes == rgb_of(frame, 0, 0, 320, 200));

  frame = ramp_frame(1);
  out.clear();
  EXPECT_FALSE(picture.update(frame, out)) << "sent before the terminal read the last";
  EXPECT_EQ(out, "");
  shm_unlink(first.c_str());  // the terminal reads it
  frame = ramp_frame(2);
  ASSERT_TRUE(picture.update(frame, out));
  commands = commands_in(out);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(key(commands[0].control, "a"), "f");
  EXPECT_LT(out.size(), 100u) << out;
  const std::string second = decode_base64(commands[0].payload);
  EXPECT_NE(second, first) << "a name of its own";
  EXPECT_TRUE(read_shared(second).bytes == rgb_of(frame, 0, 0, 320, 200));

  // Left unread at a stop or an end: unlinked here.
  picture.forget();
  EXPECT_FALSE(read_shared(second).exists);
}

TEST(KittyPicture, IsDeletedWithItsDataEndingATransferCutShortFirst) {
  for (const auto transport :
       {host::KittyTransport::compressed, host::KittyTransport::shared_memory}) {
    host::KittyPicture picture;
    picture.set_transport(transport);
    EXPECT_EQ(picture.removal(), "\x1b\\\x1b_Gm=0,q=2\x1b\\\x1b_Ga=d,d=I,i=" +
                                     std::to_string(host::kitty_image_id) + ",q=2\x1b\\");
  }
}

// Too small for the picture: nothing is sent (the front end shows its message instead).
TEST(KittyPicture, SendsNothingToATerminalTooSmall) {
  host::KittyPicture picture;
  picture.resize(19, 30, 8, 16);
  std::string out;
  EXPECT_FALSE(picture.update(ramp_frame(0), out));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(picture.layout().too_small);
}

}  // namespace
