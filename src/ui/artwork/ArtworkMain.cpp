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

#include <atomic>
#include <cstdio>
#include <set>

using namespace juce;
using namespace plumo::artwork;

namespace {

std::atomic<bool> failed{ false };

void fail(const String& message)
{
    std::fprintf(stderr, "quillon_artwork: %s\n", message.toRawUTF8());
    failed = true;
}

void writeIfDifferent(const File& file, const void* data, size_t size)
{
    if (file.existsAsFile() && (size_t) file.getSize() == size)
    {
        MemoryBlock old;
        if (file.loadFileAsData(old) && old.getSize() == size && std::memcmp(old.getData(), data, size) == 0)
            return;
    }
    if (!file.getParentDirectory().createDirectory() || !file.replaceWithData(data, size))
        fail("cannot write " + file.getFullPathName());
}

void writeTextIfDifferent(const File& file, const String& text)
{
    const auto utf8 = text.toStdString();
    writeIfDifferent(file, utf8.data(), utf8.size());
}

int runFonts(const StringArray& args)
{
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

// Draws on this thread (fonts and glyph caches are not shared across
// threads) and encodes the PNGs on a pool.
class Writer
{
public:
    Writer() : pool(jlimit(1, 4, (int) std::thread::hardware_concurrency())) {}

    void add(const Picture& picture, const File& file)
    {
        Canvas canvas(picture.width, picture.height, picture.designWidth, picture.designHeight);
        picture.draw(canvas);
        auto image = canvas.image;
        while (pool.getNumJobs() > 2 * pool.getNumThreads())
            Thread::sleep(2);
        pool.addJob([image, file] {
            MemoryOutputStream out;
            if (!PNGImageFormat().writeImageToStream(image, out))
                fail("cannot encode " + file.getFullPathName());
            writeIfDifferent(file, out.getData(), out.getDataSize());
        });
    }

    void finish()
    {
        while (pool.getNumJobs() > 0)
            Thread::sleep(5);
    }

private:
    ThreadPool pool;
};

int runPictures(const StringArray& args)
{
    if (args.size() != 8)
        return 64;
    const File roboto(args[1]), condensed(args[2]), listFile(args[3]), embeddedOut(args[4]), skinsOut(args[5]),
        iconsOut(args[6]), stamp(args[7]);
    Faces::get().load(roboto, condensed);

    // The build lists the embedded file names; both lists must agree.
    StringArray listed;
    listed.addLines(listFile.loadFileAsString());
    listed.trim();
    listed.removeEmptyStrings();
    const auto pictures = embeddedPictures();
    std::set<String> drawn, expected(listed.begin(), listed.end());
    for (auto& p : pictures)
        drawn.insert(p.file);
    for (auto& name : expected)
        if (drawn.count(name) == 0)
            fail("listed but not drawn: " + name);
    for (auto& name : drawn)
        if (expected.count(name) == 0)
            fail("drawn but not listed: " + name);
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
    writer.finish();
    if (failed)
        return 1;
    stamp.getParentDirectory().createDirectory();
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
    if (args[0] == "fonts")
        result = runFonts(args);
    else if (args[0] == "pictures")
        result = runPictures(args);
    if (result == 64)
        std::fprintf(stderr, "usage: quillon_artwork fonts|pictures ...\n");
    return result;
}
