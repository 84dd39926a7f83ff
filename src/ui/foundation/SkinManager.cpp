/*
 * Finds skin packages in a folder, loads the pictures of the selected one and hands them out as
 * JUCE images. At start only names and authors are read; changeSkinPackage loads a package's files
 * into memory, and loadImage decodes a picture when it is asked for. Requests go to the current
 * package first and then to the one named by fallbackPackageName. Decoded images are shared
 * through JUCE's image cache, and failed ones are remembered by the same key. The manager and each
 * package have a lock of their own; the manager's is taken first.
 */
#include "ui/foundation/SkinManager.h"

#include "io/JsonReader.h"
#include "io/OutsideValues.h"
#include "ui/foundation/PngImage.h"

#include <sys/stat.h>

namespace plumo::juce_plugin_template {

namespace {

bool isRegularFileWithin(const juce::File& file, const juce::File& folder, juce::int64 maxBytes)
{
    // stat follows links, so type and size are those of the target. Folders, pipes and devices are
    // turned down here, before anything tries to read them.
    struct stat info;
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxBytes)
        return false;
    // Resolve links and ".." so that a name cannot leave the package.
    const char* resolved = ::realpath(file.getFullPathName().toRawUTF8(), nullptr);
    // The folder is resolved too: if it were itself reached through a link, its plain path would
    // not match the resolved path of a file inside it.
    const char* base = ::realpath(folder.getFullPathName().toRawUTF8(), nullptr);
    bool inside = false;
    if (resolved != nullptr && base != nullptr)
        inside = juce::File(juce::String::fromUTF8(resolved)).isAChildOf(juce::File(juce::String::fromUTF8(base)));
    std::free(const_cast<char*>(resolved));
    std::free(const_cast<char*>(base));
    return inside;
}

} // namespace

//==============================================================================
int SkinPackage::getNumResourcesForElement(const juce::Identifier& elementId) const
{
    // Counts the files that were loaded, not those listed. With three names of which the second is
    // missing, the result is 2 while the valid indices are 0 and 2.
    const auto it = resourceMap.find(elementId);
    return it == resourceMap.end() ? 0 : static_cast<int>(it->second.size());
}

bool SkinPackage::hasElement(const juce::Identifier& elementId) const
{
    // Also true for an element whose files were all left out, because its empty entry stays in the
    // map.
    return resourceMap.find(elementId) != resourceMap.end();
}

SkinResource SkinPackage::getResource(const SkinResourceRequest& request) const
{
    const juce::SpinLock::ScopedLockType guard(lock);
    const auto element = resourceMap.find(request.elementId);
    if (element == resourceMap.end())
        return {};
    const auto resource = element->second.find(request.resourceIndex);
    return resource == element->second.end() ? SkinResource{} : resource->second;
}

//==============================================================================
SkinPackage_Folder::SkinPackage_Folder(const juce::File& f) : folder(f) {}

SkinPackage_Folder::~SkinPackage_Folder() { disposeResourceMap(); }

juce::var SkinPackage_Folder::readDescription_() const
{
    const auto file = folder.getChildFile("SkinPackage.json");
    // A void result needs no special handling by the callers: looking up a property in it gives
    // another void value, whose text is empty.
    if (!isRegularFileWithin(file, folder, kMaxDescriptionBytes))
        return {};
    JsonReader::Limits limits;
    limits.maxBytes = static_cast<size_t>(kMaxDescriptionBytes);
    return JsonReader::readFile(file, limits).value;
}

// Reads just enough to list and select the package; the pictures wait for prepareResourceMap.
void SkinPackage_Folder::loadPackageInfo()
{
    if (!folder.getChildFile("SkinPackage.json").existsAsFile())
        return;
    const auto description = readDescription_();
    const auto package = description["SkinPackage"];
    name = package["Name"].toString();
    author = package["Author"].toString();
}

void SkinPackage_Folder::prepareResourceMap()
{
    const juce::SpinLock::ScopedLockType guard(lock);
    resourceMap.clear();
    juce::OwnedArray<juce::MemoryBlock> newData;
    // Run at each exit. It installs the new blocks and leaves the old ones in newData, which frees
    // them on return; the map entries that pointed into them are cleared by then. After an early
    // exit the package is therefore empty.
    auto finish = [&] { fileData.swapWith(newData); };

    const auto description = readDescription_();
    if (!description.isObject() || !description.hasProperty("SkinPackage"))
        return finish();
    const auto package = description["SkinPackage"];
    name = package["Name"].toString();
    author = package["Author"].toString();
    const auto* entries = package["ResourceMap"].getArray();
    if (entries == nullptr)
        return finish();

    const auto folderKey = folder.getFullPathName();
    for (const auto& entry : *entries)
    {
        const auto elementText = entry["ElementId"].toString();
        const auto* files = entry["FileNames"].getArray();
        if (entry.hasProperty("MetaData") && elementText == "Keyboard")
        {
            const auto meta = entry["MetaData"];
            noteNumberStart = meta["NoteNumberStart"].toString();
            noteNumberEnd = meta["NoteNumberEnd"].toString();
            constexpr int kLargest = 1 << 16;
            // A count that cannot be had as an integer within these bounds becomes 0.
            whiteKeyCount = OutsideValues::integer(meta["NumWhiteKeys"], -kLargest, kLargest).value_or(0);
            statesPerKeyPosition =
                OutsideValues::integer(meta["NumStatesPerKeyPosition"], -kLargest, kLargest).value_or(0);
        }
        // Marks the package invalid but carries on, so that the remaining entries still load.
        if (elementText.isEmpty() || files == nullptr || files->isEmpty())
            valid = false;

        std::map<juce::uint32, SkinResource> indices;
        for (int i = 0; files != nullptr && i < files->size(); ++i)
        {
            const auto fileName = (*files)[i].toString();
            // Files of an entry without an element id are looked for directly in the package
            // folder, the others in a subfolder named after the element.
            const auto file = elementText.isEmpty() ? folder.getChildFile(fileName)
                                                    : folder.getChildFile(elementText).getChildFile(fileName);
            if (fileName.isEmpty() || !isRegularFileWithin(file, folder, kMaxImageBytes))
            {
                // The bad file's index stays vacant instead of being given to the next file, so
                // later pictures keep the numbers they have in the description.
                valid = false;
                continue;
            }
            auto* block = newData.add(new juce::MemoryBlock());
            file.loadFileAsData(*block);
            SkinResource resource;
            // The stream reads the block's memory without copying it (the false), so the block
            // must outlive the stream. Each block is allocated separately, so its data stays put
            // while the array grows.
            resource.stream = std::make_shared<juce::MemoryInputStream>(block->getData(), block->getSize(), false);
            resource.mayUseImageCache = true;
            // The key comes from the path, not the contents: a file replaced under the same name
            // keeps its key.
            resource.cacheKey = (folderKey + "/" + elementText + "/" + fileName).hashCode64();
            resource.name = elementText + "/" + fileName;
            indices[static_cast<juce::uint32>(i)] = std::move(resource);
        }
        // The first entry of an element wins.
        resourceMap.emplace(elementText.isEmpty() ? juce::Identifier() : juce::Identifier(elementText),
                            std::move(indices));
    }
    finish();
}

void SkinPackage_Folder::disposeResourceMap()
{
    // The map goes first because its streams point into the blocks freed next.
    resourceMap.clear();
    fileData.clear();
}

//==============================================================================
juce::File SkinManager::defaultSkinsFolder()
{
    return juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory)
        .getChildFile("Application Support")
        .getChildFile(PluginDefines::VendorName)
        .getChildFile(PluginDefines::ProductName)
        .getChildFile("Skins");
}

SkinManager::SkinManager(const juce::File& skinsFolder)
{
    state.setProperty("lastSelectedSkinPackageName", juce::String(), nullptr);
    auto folders = skinsFolder.isDirectory()
                       ? skinsFolder.findChildFiles(juce::File::findDirectories,
                                                    false, "*", juce::File::FollowSymlinks::yes)
                       : juce::Array<juce::File>();
    // Fixes the order of the packages, which the file system does not guarantee. It matters when
    // two share a name, since searches by name take the first.
    struct ByPathIgnoringCase
    {
        static int compareElements(const juce::File& a, const juce::File& b)
        {
            return a.getFullPathName().compareIgnoreCase(b.getFullPathName());
        }
    } comparator;
    if (folders.size() >= 2)
        folders.sort(comparator);
    for (const auto& f : folders)
    {
        auto* package = new SkinPackage_Folder(f);
        package->loadPackageInfo();
        packages.add(package);
    }
}

SkinManager::~SkinManager()
{
    // No listener can be called any more once the packages start to go.
    listeners.clear();
    while (!packages.isEmpty())
        packages.removeLast();
}

SkinPackage* SkinManager::fallbackPackage_() const
{
    for (auto* p : packages)
        if (p->getName().equalsIgnoreCase(fallbackPackageName))
            return p;
    return nullptr;
}

int SkinManager::getNumResourcesForElement(const juce::Identifier& elementId) const
{
    const juce::SpinLock::ScopedLockType guard(lock);
    if (currentPackage == nullptr)
        return 0;
    // The choice is made for the element as a whole: if the current package has it, its count
    // stands, even when the fallback has more pictures.
    if (currentPackage->hasElement(elementId))
        return currentPackage->getNumResourcesForElement(elementId);
    auto* fallback = fallbackPackage_();
    return fallback == nullptr ? 0 : fallback->getNumResourcesForElement(elementId);
}

void SkinManager::changeSkinPackage(juce::String packageName)
{
    const juce::SpinLock::ScopedLockType guard(lock);
    SkinPackage* found = nullptr;
    for (auto* p : packages)
        if (p->getName().equalsIgnoreCase(packageName))
        {
            found = p;
            break;
        }
    // An unknown name changes nothing, and selecting the current package again does not reload it.
    if (found == nullptr || found == currentPackage)
        return;
    // Loaded before it becomes current, and before the previous package gives up its pictures.
    found->prepareResourceMap();
    auto* previous = currentPackage;
    currentPackage = found;
    // The fallback package stays loaded after it has been left, since findResource still draws on
    // its map. Going from Default to A and then to B frees A only.
    if (previous != nullptr && !previous->getName().equalsIgnoreCase(fallbackPackageName))
        previous->disposeResourceMap();
    // Drops only images that nothing outside the cache still holds. Clearing the refusals then
    // gives failed pictures another try.
    juce::ImageCache::releaseUnusedImages();
    refusedPictures.clear();
    refusedKeys.clear();
    listeners.call([](Listener& l) { l.onSkinPackageChanged(); });
}

SkinResource SkinManager::findResource(const SkinResourceRequest& request, bool& hasCurrent) const
{
    const juce::SpinLock::ScopedLockType guard(lock);
    // Lets the caller tell "no package selected" from "picture not found"; the resource is empty
    // in both cases.
    hasCurrent = currentPackage != nullptr;
    if (!hasCurrent)
        return {};
    // The fallback works picture by picture: if the current package has indices 0 and 1, a request
    // for 2 goes to the fallback.
    auto resource = currentPackage->getResource(request);
    if (resource.stream == nullptr)
        if (auto* fallback = fallbackPackage_())
            resource = fallback->getResource(request);
    return resource;
}

juce::StringArray SkinManager::getRefusedPictures() const
{
    const juce::SpinLock::ScopedLockType guard(lock);
    return refusedPictures;
}

bool SkinManager::isRefused(juce::int64 cacheKey) const
{
    const juce::SpinLock::ScopedLockType guard(lock);
    return refusedKeys.contains(cacheKey);
}

void SkinManager::noteRefused(juce::int64 cacheKey, const juce::String& description)
{
    const juce::SpinLock::ScopedLockType guard(lock);
    // The key guards the list, so a picture that fails repeatedly adds one line.
    if (refusedKeys.addIfNotAlreadyThere(cacheKey))
        refusedPictures.add(description);
}

void SkinResourceHelper::loadImage(juce::Image& image, const std::weak_ptr<SkinManager>& weakManager,
                                   const SkinResourceRequest& request)
{
    // Holding the shared pointer keeps the manager alive until the picture is loaded.
    const auto manager = weakManager.lock();
    if (manager == nullptr)
    {
        image = juce::Image(juce::Image::ARGB, 1, 1, true);
        return;
    }
    bool hasCurrent = false;
    const auto resource = manager->findResource(request, hasCurrent);
    if (!hasCurrent || resource.stream == nullptr)
        return;
    // A memory stream's bytes are used in place, which avoids a copy and leaves the read position
    // of the shared stream alone. Other streams are rewound first, as an earlier load may have
    // read them to the end.
    const auto* memory = dynamic_cast<juce::MemoryInputStream*>(resource.stream.get());
    juce::MemoryBlock copy;
    const void* bytes = nullptr;
    size_t size = 0;
    if (memory != nullptr)
    {
        bytes = memory->getData();
        size = memory->getDataSize();
    }
    else
    {
        resource.stream->setPosition(0);
        resource.stream->readIntoMemoryBlock(copy);
        bytes = copy.getData();
        size = copy.getSize();
    }
    if (resource.mayUseImageCache)
    {
        image = juce::ImageCache::getFromHashCode(resource.cacheKey);
        // A picture refused before is not decoded again; image then stays null from the cache
        // lookup.
        if (image.isNull() && !manager->isRefused(resource.cacheKey))
        {
            juce::String error;
            image = loadPngImage(bytes, size, &error);
            if (image.isValid())
                juce::ImageCache::addImageToCache(image, resource.cacheKey);
            else
                manager->noteRefused(resource.cacheKey, resource.name + ": " + error);
        }
    }
    else
    {
        // Without the cache the picture is decoded on each call, and the reason for a failure is
        // not recorded.
        image = loadPngImage(bytes, size);
    }
}

} // namespace plumo::juce_plugin_template
