/*
 * Gives test suites a scratch folder and a way to hand files to outside programs through the
 * shell. Data travels by file: a test writes bytes or has a tool make them, a tool turns them into
 * raw pixels in the same folder, and the reading helpers bring those back as numbers to compare.
 * Commands pass down one chain, pillow to python to tool to run, and tool is where a failed
 * command becomes a test failure. The chain relies on the folder made before the suite's first
 * test and dropped after its last.
 */
#pragma once
// The fixture the native interoperability tests share: a temporary folder
// for the suite, the independent tools by their full paths, and running
// them (Pillow through scripts the suites write into the folder).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "interop_support.h"

namespace easelry::interop {

// access() searches no PATH, so requireTools needs full paths here.
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kIcotool = "/usr/bin/icotool";
constexpr const char* kPngcheck = "/usr/bin/pngcheck";
constexpr const char* kOptipng = "/usr/bin/optipng";

// The Pillow side of the tests, run as pillow.py with a command and its arguments.
inline constexpr const char* kPillowScript = R"PY(
import struct, sys
from PIL import Image, IcoImagePlugin

def rgba_of(path):
    # 8-bit RGBA as Pillow decodes the file. Pillow holds 16-bit grey as
    # integers; they give their high byte here, and a tRNS key its 16 bits.
    im = Image.open(path)
    if im.mode in ('I', 'I;16', 'I;16B'):
        key = im.info.get('transparency')
        out = bytearray()
        for v in im.getdata():
            g = (v >> 8) & 0xFF
            out += bytes((g, g, g, 0 if key is not None and v == key else 255))
        return im.size, bytes(out)
    return im.size, im.convert('RGBA').tobytes()

def directory_offsets(path):
    with open(path, 'rb') as f:
        data = f.read()
    count = struct.unpack_from('<H', data, 4)[0]
    return [struct.unpack_from('<I', data, 6 + 16 * i + 12)[0] for i in range(count)]

cmd = sys.argv[1]
if cmd == 'ico':
    # Every entry in file order: "index width height" and prefix<index>.rgba.
    path, prefix = sys.argv[2], sys.argv[3]
    with open(path, 'rb') as f:
        ico = IcoImagePlugin.IcoFile(f)
        offsets = [e['offset'] for e in ico.entry]
        for i, off in enumerate(directory_offsets(path)):
            im = ico.frame(offsets.index(off)).convert('RGBA')
            print(i, im.size[0], im.size[1])
            with open('%s%d.rgba' % (prefix, i), 'wb') as out:
                out.write(im.tobytes())
elif cmd == 'cur':
    # The colour part of the image Pillow picks from a cursor file.
    im = Image.open(sys.argv[2])
    im.load()
    print(im.size[0], im.size[1])
    with open(sys.argv[3], 'wb') as out:
        out.write(im.convert('RGB').tobytes())
elif cmd == 'png-rgba':
    size, pixels = rgba_of(sys.argv[2])
    print(size[0], size[1])
    with open(sys.argv[3], 'wb') as out:
        out.write(pixels)
elif cmd == 'make-png':
    # make-png out width height colours alpha [grey]: a pattern of `colours`
    # colours (grey levels evenly spread with 'grey'); alpha 'binary' (0 or
    # 255), 'varied', 'none' (255) or 'bycolour' (one alpha per colour).
    out, w, h, n, alpha = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), sys.argv[6]
    grey = len(sys.argv) > 7 and sys.argv[7] == 'grey'
    im = Image.new('RGBA', (w, h))
    for y in range(h):
        for x in range(w):
            k = (x * 7 + y * 13 + (x * y) // 5) % n
            r, g, b = (k * 37) % 256, (k * 91 + 17) % 256, (k * 53 + 5) % 256
            if n == 2:
                r = g = b = 255 * k
            if grey:
                r = g = b = k * 255 // (n - 1)
            if alpha == 'binary':
                a = 0 if (x + 2 * y) % 7 == 0 else 255
            elif alpha == 'none':
                a = 255
            elif alpha == 'bycolour':
                a = (k * 97) % 256
            else:
                a = (x * 11 + y * 3) % 256
            im.putpixel((x, y), (r, g, b, a))
    im.save(out)
elif cmd == 'make-ico':
    # make-ico out format png...: one frame per PNG, none resampled.
    out, fmt, pngs = sys.argv[2], sys.argv[3], [Image.open(p) for p in sys.argv[4:]]
    pngs.sort(key=lambda im: im.size)
    options = {'sizes': [im.size for im in pngs], 'append_images': pngs[:-1]}
    if fmt == 'bmp':
        options['bitmap_format'] = 'bmp'
    pngs[-1].save(out, **options)
elif cmd == 'save-ico':
    # save-ico out png side...: Pillow's plain icon save, its images resampled
    # from the one given.
    out, src, sides = sys.argv[2], sys.argv[3], [int(s) for s in sys.argv[4:]]
    Image.open(src).save(out, sizes=[(s, s) for s in sides])
)PY";

// A derived fixture that declares its own SetUpTestSuite or TearDownTestSuite hides the one here
// and must call it, or there is no folder or no clean-up.
class ToolFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string base = ::testing::TempDir();
        if (base.empty() || base.back() != '/') base += '/';
        std::string pattern = base + "easelry_interop_XXXXXX";
        // mkdtemp replaces the X's in place, so it needs a writable, zero-terminated copy of the
        // pattern.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        // If mkdtemp fails, dir_ stays empty, which requireTools reports as a failure.
        dir_.clear();
        if (mkdtemp(buf.data())) dir_ = std::string(buf.data()) + "/";
    }
    static void TearDownTestSuite() {
        // The variable counts as set whatever its value, even an empty one; the folder is then
        // left on disk.
        if (!dir_.empty() && !std::getenv("EASELRY_KEEP_INTEROP")) std::system(("rm -rf '" + dir_ + "'").c_str());
        dir_.clear();
    }
    // Skips the test unless every tool is installed.
    void requireTools(std::initializer_list<const char*> tools) {
        // The assertion and the skip leave only this function. Called from SetUp, either one also
        // keeps the test body from running; called from a body, the lines after the call would
        // still run.
        ASSERT_FALSE(dir_.empty());
        for (const char* tool : tools)
            if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
    }

    static std::string path(const std::string& name) { return dir_ + name; }

    // Runs a command; its standard output (and error) in `out`.
    static int run(const std::string& cmd, std::string& out) {
        out.clear();
        // The redirection binds to the last command in the string, so in "a; b" only b's errors
        // are captured.
        std::FILE* p = popen((cmd + " 2>&1").c_str(), "r");
        if (!p) return -1;
        char buf[4096];
        // Reads to the end before pclose, so a command with much output is not cut off; appending
        // by count keeps zero bytes.
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        // This is the wait status, not the exit code: an exit with 1 gives 256 on Linux. Only 0
        // means success.
        return pclose(p);
    }
    // Runs a command that must succeed; its output.
    static std::string tool(const std::string& cmd) {
        std::string out;
        // Not fatal, as a function returning a value cannot use ASSERT: the caller goes on with
        // whatever the command printed, error text included.
        EXPECT_EQ(run(cmd, out), 0) << cmd << "\n" << out;
        return out;
    }
    // Runs the Python script `text` (written into the folder as `name` the
    // first time) with `args`; it must succeed.
    static std::string python(const char* name, const char* text, const std::string& args) {
        const std::string script = path(name);
        // A script already there is kept, so one name must stand for one text within a suite. The
        // temporary stream closes at the end of this statement, before Python opens the script.
        if (access(script.c_str(), R_OK) != 0) std::ofstream(script) << text;
        return tool(std::string(kPython) + " '" + script + "' " + args);
    }

    static std::string pillow(const std::string& args) { return python("pillow.py", kPillowScript, args); }

    static bool writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        // A failed open makes the write below do nothing and the result false.
        std::ofstream f(path(name), std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return bool(f);
    }
    // Takes a full path, where writeFile takes a name within the folder. A file that cannot be
    // opened gives an empty vector, not a failure.
    static std::vector<uint8_t> readFile(const std::string& fullPath) {
        std::ifstream f(fullPath, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // Raw RGBA (or RGB) bytes as 0xAARRGGBB pixels.
    static std::vector<uint32_t> pixelsOf(const std::vector<uint8_t>& raw, int channels) {
        std::vector<uint32_t> out;
        // Bytes that do not fill a pixel are dropped: 10 bytes at 4 channels give 2 pixels. With 3
        // channels alpha is 255, so 1, 2, 3 becomes 0xFF010203.
        for (size_t i = 0; i + size_t(channels) <= raw.size(); i += size_t(channels))
            out.push_back(argb(raw[i], raw[i + 1], raw[i + 2], channels == 4 ? raw[i + 3] : 255));
        return out;
    }

    // Reads a file the way the program opens it.
    static IconReadResult programRead(const std::string& fullPath) {
        const std::vector<uint8_t> bytes = readFile(fullPath);
        return readIconFile(bytes.data(), bytes.size(), Workspace{}, quietPalette());
    }

    // Empty, or a path ending in a slash, which path() relies on. One copy serves the suites of a
    // program, as they run one after another.
    inline static std::string dir_;
};

}  // namespace easelry::interop
