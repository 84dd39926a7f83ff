#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace plumo::juce_plugin_template {

namespace PluginDefines {
static const juce::String VendorName{ "Quillon" };
static const juce::String ProductName{ "Quillon Plugin Suite" };
} // namespace PluginDefines

struct SkinResourceRequest
{
    juce::Identifier elementId;
    juce::uint32 resourceIndex = 0;
};

struct SkinResource
{
    std::shared_ptr<juce::InputStream> stream;
    bool mayUseImageCache = false;
    juce::int64 cacheKey = 0; // identifies package and file in the image cache
    juce::String name;        // "<element>/<file>" inside its package, for messages
};

// A skin package: image files per skin element, described by
// "SkinPackage.json".
class SkinPackage
{
public:
    virtual ~SkinPackage() = default;
    virtual void loadPackageInfo() = 0;
    virtual void prepareResourceMap() = 0;
    virtual void disposeResourceMap() = 0;

    int getNumResourcesForElement(const juce::Identifier& elementId) const;
    SkinResource getResource(const SkinResourceRequest& request) const;
    bool hasElement(const juce::Identifier& elementId) const;

    bool isValid() const noexcept { return valid; }
    const juce::String& getName() const noexcept { return name; }
    const juce::String& getAuthor() const noexcept { return author; }

protected:
    mutable juce::SpinLock lock;
    bool valid = true;
    juce::String name;
    juce::String author;
    std::map<juce::Identifier, std::map<juce::uint32, SkinResource>> resourceMap;
    juce::String noteNumberStart;
    juce::String noteNumberEnd;
    int whiteKeyCount = 0;
    int statesPerKeyPosition = 0;
};

// A package in a folder of its own. Only regular files inside the folder are
// read, each at most a few megabytes.
class SkinPackage_Folder final : public SkinPackage
{
public:
    explicit SkinPackage_Folder(const juce::File& folder);
    ~SkinPackage_Folder() override;

    void loadPackageInfo() override;
    void prepareResourceMap() override;
    void disposeResourceMap() override;

    const juce::File& getFolder() const noexcept { return folder; }

    static constexpr juce::int64 kMaxDescriptionBytes = 1 << 20;
    static constexpr juce::int64 kMaxImageBytes = 16 << 20;

private:
    juce::var readDescription_() const;

    juce::File folder;
    juce::OwnedArray<juce::MemoryBlock> fileData;
};

// The skin packages found in the skins folder and the current one.
class SkinManager
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onSkinPackageChanged() = 0;
    };

    explicit SkinManager(const juce::File& skinsFolder);
    ~SkinManager();

    int getNumResourcesForElement(const juce::Identifier& elementId) const;
    void changeSkinPackage(juce::String name);
    void addListener(Listener* l) { listeners.add(l); }
    void removeListener(Listener* l) { listeners.remove(l); }

    int getNumPackages() const noexcept { return packages.size(); }
    SkinPackage* getPackage(int index) const noexcept { return packages[index]; }
    SkinPackage* getCurrentPackage() const noexcept { return currentPackage; }
    const juce::ValueTree& getState() const noexcept { return state; }

    // The resource a request names, from the current package or the fallback
    // package; empty when neither has it.
    SkinResource findResource(const SkinResourceRequest& request, bool& hasCurrent) const;

    // The default skins folder of this installation.
    static juce::File defaultSkinsFolder();

    // Pictures of the current packages that were refused (not PNG, damaged,
    // too large), one line each with the reason; each is tried only once
    // until the package is prepared again.
    juce::StringArray getRefusedPictures() const;
    bool isRefused(juce::int64 cacheKey) const;
    void noteRefused(juce::int64 cacheKey, const juce::String& description);

private:
    SkinPackage* fallbackPackage_() const;

    juce::ValueTree state{ "SkinManager" };
    juce::OwnedArray<SkinPackage> packages;
    SkinPackage* currentPackage = nullptr;
    juce::String fallbackPackageName{ "Default" };
    juce::ListenerList<Listener> listeners;
    juce::StringArray refusedPictures;
    juce::Array<juce::int64> refusedKeys;
    mutable juce::SpinLock lock;
};

class SkinElement;

struct SkinResourceHelper
{
    // The same for the element's id and manager.
    static void loadImage(juce::Image& image, const SkinElement& element, const SkinResourceRequest& request);

    // Puts the image a request names into image: from the current package, or
    // the "Default" package when the current one lacks it. Without a manager
    // the image becomes a transparent 1 x 1 picture; without a current package
    // or resource it stays as it was. Pictures are PNG files only; anything
    // else gives a null image.
    static void loadImage(juce::Image& image, const std::weak_ptr<SkinManager>& manager,
                          const SkinResourceRequest& request);
};

} // namespace plumo::juce_plugin_template
