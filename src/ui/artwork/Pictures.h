#pragma once

#include "Kit.h"

#include <functional>
#include <vector>

namespace plumo::artwork {

// One picture: its file name, its size in pixels, the size it is designed
// for (the drawing works in design units) and how to draw it.
struct Picture
{
    juce::String file;
    int width = 0, height = 0;
    float designWidth = 0, designHeight = 0;
    std::function<void(Canvas&)> draw;
    // When set, draw uses no text and no unprepared cache, so it may run on
    // any thread once prepare has run on the drawing thread.
    std::function<void()> prepare;
};

// The pictures compiled into the program (file names give the resource names).
std::vector<Picture> embeddedPictures();

// One element of the skin package "Default": its id and its pictures in index
// order (an element may be described with no pictures).
struct SkinElementArt
{
    juce::String elementId;
    std::vector<Picture> pictures;
};
std::vector<SkinElementArt> defaultSkin();
juce::String defaultSkinDescription(const std::vector<SkinElementArt>& skin);

// The application icon at one size.
Picture applicationIcon(int size);

} // namespace plumo::artwork
