// Small builders for the UI objects the scenes are made of.
#pragma once

#include <string>
#include <vector>

#include "engine/assets.h"

#include "engine/math.h"

namespace qt {

class Button;
class Engine;
class Image;
class UiRect;
class SceneObject;
class Text;
class Transform;
class count;

// The smallest font size any label takes, in canvas units: 12 CSS pixels of em on the
// shortest portrait area there is, a phone held sideways whose 390 CSS pixels of height hold
// the 1920 units of the layout (70 x 390 / 1920 x 0.86 em per font size = 12.2).
constexpr int kSmallestText = 70;

// The reference layout's width over its height: every screen is laid out for 1080 x 1920.
inline constexpr float kPortraitAspect = 1080.0f / 1920.0f;

// A screen-space canvas scaled from a 1080 x 1920 portrait reference.
SceneObject& MakeCanvas(Engine& engine, const std::string& name, int sortOrder,
                        Transform* parent = nullptr);
// The portrait play area under `canvas` (or any object that fills it): the screen's safe area
// (SetCanvasBounds), and inside it the reference layout's shape, 1080 : 1920, at the safe area's
// full height and centred, where the screen is wider than that. Everything a player reads or
// taps goes here, so that a tablet or a desktop window shows the phone's layout in the middle
// rather than controls strewn to its far corners; backgrounds and veils go on the canvas itself.
Transform& MakeSafeArea(Engine& engine, SceneObject& canvas);
// A rectangle anchored at `anchor` (0..1 of the parent), centred there plus `offset`.
UiRect& MakeRect(SceneObject& object, Vec2 anchor, Vec2 offset, Vec2 size);
// A rectangle filling its parent.
UiRect& MakeFill(SceneObject& object);
Image& MakeImage(Engine& engine, const std::string& name, Transform& parent, Vec2 anchor,
                 Vec2 offset, Vec2 size, Color color);
// An image filling the whole canvas, whatever the screen's shape.
Image& MakeBackground(Engine& engine, Transform& canvas);
Text& MakeLabel(Engine& engine, const std::string& name, Transform& parent, const std::string& text,
                int fontSize, Color color);
// An image with a button on it and a centred label.
Button& MakeButton(Engine& engine, const std::string& name, Transform& parent, Vec2 anchor,
                   Vec2 offset, Vec2 size, const std::string& label, Color color);

// A three-digit number drawn with `digits`, the pictures of 0 to 9.
count& MakeCounter(Engine& engine, const std::string& name, Transform& parent, Vec2 anchor,
                   Vec2 offset, const std::vector<SpritePtr>& digits);

}  // namespace qt
