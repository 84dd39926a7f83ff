// The drawing program: draws every picture of the program and of the skin
// package "Default" and prepares the fonts for embedding.
//
//   quillon_artwork fonts <roboto folder> <condensed face> <multilingual collection> <out folder>
//   quillon_artwork pictures <roboto folder> <condensed face> <embedded list> <embedded out> <skins out>
//                            <icons out> <stamp file>
//
// Files are written only when their bytes change, so the build recompiles
// only what a changed drawing affects.
#include "Pictures.h"

#include <juce_events/juce_events.h>

#include <png.h>

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <set>
#include <vector>

using namespace juce;
using namespace plumo::artwork;

namespace {

// Atomic because the encoding jobs set it on pool threads while the main thread reads it.
std::atomic<bool> failed{ false };

// Reports and records, but does not stop the caller. Work goes on, so one run can report several
// problems, and the run functions turn the flag into exit code 1.
void fail(const String& message)
{
    std::fprintf(stderr, "quillon_artwork: %s\n", message.toRawUTF8());
    failed = true;
}

void writeIfDifferent(const File& file, const void* data, size_t size)
{
    // The sizes are compared first, so a file of another length is replaced without being read.
    if (file.existsAsFile() && (size_t) file.getSize() == size)
    {
        MemoryBlock old;
        if (file.loadFileAsData(old) && old.getSize() == size && std::memcmp(old.getData(), data, size) == 0)
            return;
    }
    const auto folder = file.getParentDirectory();
    if (!folder.isDirectory())
        folder.createDirectory();
    // Tests for the folder again instead of trusting the result of createDirectory, since another
    // pool thread may have made it in between.
    if (!folder.isDirectory() || !file.replaceWithData(data, size))
        fail("cannot write " + file.getFullPathName());
}

void writeTextIfDifferent(const File& file, const String& text)
{
    const auto utf8 = text.toStdString();
    writeIfDifferent(file, utf8.data(), utf8.size());
}

int runFonts(const StringArray& args)
{
    // The command word counts as args[0], so four paths make five. The 64 tells main to print the
    // usage line.
    if (args.size() != 5)
        return 64;
    const File roboto(args[1]), condensed(args[2]), collection(args[3]), out(args[4]);
    for (auto face : { "Black", "Bold", "Italic", "Light", "Medium", "Regular", "Thin" })
    {
        MemoryBlock data;
        const auto source = roboto.getChildFile(String("Roboto-") + face + ".ttf");
        if (!source.loadFileAsData(data) || data.getSize() == 0)
            fail("cannot read " + source.getFullPathName());
        writeIfDifferent(out.getChildFile(String("Roboto-") + face + ".ttf"), data.getData(), data.getSize());
    }
    {
        // The interface's condensed labels use the semibold weight; Debian's
        // nearest face is the condensed medium.
        MemoryBlock data;
        if (!condensed.loadFileAsData(data) || data.getSize() == 0)
            fail("cannot read " + condensed.getFullPathName());
        writeIfDifferent(out.getChildFile("RobotoCondensed-SemiBold.ttf"), data.getData(), data.getSize());
    }
    {
        // The multilingual collection in eight consecutive chunks.
        MemoryBlock data;
        if (!collection.loadFileAsData(data) || data.getSize() < 8)
            fail("cannot read " + collection.getFullPathName());
        // Rounded up so that eight chunks cover the data: 100 bytes give a chunk of 13, seven full
        // ones and a last one of 9. Joined in the order of their numbers, they are the collection
        // again.
        const size_t total = data.getSize(), chunk = (total + 7) / 8;
        for (size_t i = 0; i < 8; ++i)
        {
            const size_t begin = jmin(total, i * chunk), end = jmin(total, begin + chunk);
            writeIfDifferent(out.getChildFile("notosans" + String((int) i)),
                             static_cast<const char*>(data.getData()) + begin, end - begin);
        }
    }
    return failed ? 1 : 0;
}

// PNG with two row filters instead of libpng's trial of all five: encoding is
// most of the drawing program's time; the files come out as small.
void writePngData(png_structp png, png_bytep data, png_size_t length)
{
    // The io pointer is the stream that encodePng hands to png_set_write_fn.
    static_cast<MemoryOutputStream*>(png_get_io_ptr(png))->write(data, length);
}

// Reads the pixels as PixelARGB, so the image has to be in ARGB format. Returns false when libpng
// cannot start or reports an error.
bool encodePng(const Image& image, MemoryOutputStream& out)
{
    const int w = image.getWidth(), h = image.getHeight();
    std::vector<uint8> rows((size_t) (w * h * 4));
    {
        const Image::BitmapData pixels(image, Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                auto p = *reinterpret_cast<const PixelARGB*>(pixels.getPixelPointer(x, y));
                // PNG stores straight alpha, while the image holds premultiplied colour.
                p.unpremultiply();
                auto* d = &rows[(size_t) ((y * w + x) * 4)];
                d[0] = p.getRed();
                d[1] = p.getGreen();
                d[2] = p.getBlue();
                d[3] = p.getAlpha();
            }
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Also covers a failed png, because info is then null too.
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_bytep> rowPointers((size_t) h);
    for (int y = 0; y < h; ++y)
        rowPointers[(size_t) y] = &rows[(size_t) (y * w * 4)];
    // libpng reports an error by jumping back to this point. rows and rowPointers are built before
    // it, so the jump skips no construction and both are freed on return.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, writePngData, nullptr);
    png_set_IHDR(png, info, (png_uint_32) w, (png_uint_32) h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP);
    png_write_info(png, info);
    png_write_image(png, rowPointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Draws on this thread (fonts and glyph caches are not shared across
// threads) and encodes the PNGs on a pool.
class Writer
{
public:
    // hardware_concurrency may return 0 when the number is unknown; the lower limit still gives
    // one thread.
    Writer() : pool(jlimit(1, 4, (int) std::thread::hardware_concurrency())) {}

    void add(const Picture& picture, const File& file)
    {
        if (picture.prepare)
        {
            // Drawn on the pool with its encoding, once its text is drawn here.
            picture.prepare();
            file.getParentDirectory().createDirectory();
            waitForRoom();
            // The picture is captured by value, as the job may run after the caller's picture is
            // gone; the application icons, for one, are passed as temporaries.
            pool.addJob([picture, file] {
                Canvas canvas(picture.width, picture.height, picture.designWidth, picture.designHeight);
                picture.draw(canvas);
                MemoryOutputStream out;
                if (!encodePng(canvas.image, out))
                    fail("cannot encode " + file.getFullPathName());
                writeIfDifferent(file, out.getData(), out.getDataSize());
            });
            return;
        }
        Canvas canvas(picture.width, picture.height, picture.designWidth, picture.designHeight);
        picture.draw(canvas);
        // A juce::Image shares its pixels by reference count, so this copy keeps them alive for
        // the job once the canvas is destroyed.
        auto image = canvas.image;
        file.getParentDirectory().createDirectory(); // here, not on the encoding threads
        waitForRoom();
        pool.addJob([image, file] {
            MemoryOutputStream out;
            if (!encodePng(image, out))
                fail("cannot encode " + file.getFullPathName());
            writeIfDifferent(file, out.getData(), out.getDataSize());
        });
    }

    void finish()
    {
        // Has to run before the failed flag is read for the last time and before the pool is
        // destroyed, which would drop jobs still waiting.
        while (pool.getNumJobs() > 0)
            Thread::sleep(5);
    }

private:
    void waitForRoom()
    {
        // Bounds the memory held by drawn pictures awaiting encoding. With 4 threads a job is
        // added once 8 or fewer are left, so at most 9 exist at a time.
        while (pool.getNumJobs() > 2 * pool.getNumThreads())
            Thread::sleep(2);
    }

    ThreadPool pool;
};

int runPictures(const StringArray& args)
{
    if (args.size() != 8)
        return 64;
    const File roboto(args[1]), condensed(args[2]), listFile(args[3]), embeddedOut(args[4]), skinsOut(args[5]),
        iconsOut(args[6]), stamp(args[7]);
    // Comes before the drawing, which takes its fonts from Faces.
    Faces::get().load(roboto, condensed);

    // The build lists the embedded file names; both lists must agree.
    StringArray listed;
    listed.addLines(listFile.loadFileAsString());
    listed.trim();
    listed.removeEmptyStrings();
    const auto pictures = embeddedPictures();
    // Sets, so that order and repeats do not matter; the two loops below check one direction each.
    std::set<String> drawn, expected(listed.begin(), listed.end());
    for (auto& p : pictures)
        drawn.insert(p.file);
    for (auto& name : expected)
        if (drawn.count(name) == 0)
            fail("listed but not drawn: " + name);
    for (auto& name : drawn)
        if (expected.count(name) == 0)
            fail("drawn but not listed: " + name);
    // Stops before anything is drawn if the lists differ, after the mismatches have been printed.
    if (failed)
        return 1;

    Writer writer;
    for (auto& p : pictures)
        writer.add(p, embeddedOut.getChildFile(p.file));

    const auto skin = defaultSkin();
    const auto description = defaultSkinDescription(skin);
    writeTextIfDifferent(embeddedOut.getChildFile("SkinPackage.json"), description);
    const auto package = skinsOut.getChildFile("Default");
    writeTextIfDifferent(package.getChildFile("SkinPackage.json"), description);
    for (auto& element : skin)
        for (auto& p : element.pictures)
            writer.add(p, package.getChildFile(element.elementId).getChildFile(p.file));

    for (int size : { 48, 64, 128, 256, 512 })
        writer.add(applicationIcon(size),
                   iconsOut.getChildFile(String(size) + "x" + String(size)).getChildFile("quillon-plugin-suite.png"));
    // The jobs may still call fail, so the flag is tested after the pool has run empty.
    writer.finish();
    if (failed)
        return 1;
    stamp.getParentDirectory().createDirectory();
    // Reached on full success alone, and written even if no picture changed, so that the stamp is
    // newer than the inputs. A failed run leaves the old stamp.
    stamp.replaceWithText("drawn\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(String::fromUTF8(argv[i]));
    int result = 64;
    // StringArray returns an empty string for a missing index, so a call without arguments falls
    // through to the usage line.
    if (args[0] == "fonts")
        result = runFonts(args);
    else if (args[0] == "pictures")
        result = runPictures(args);
    if (result == 64)
        std::fprintf(stderr, "usage: quillon_artwork fonts|pictures ...\n");
    return result;
}
