// What the web page's automation hooks (window.quarterturn) report, as JSON text: the game's
// state, where a named object is on the page, and the saved progress. They only read; tests
// and people debugging on a phone act through real touches.
//
// Plain C++ over the engine, so that the same answers can be checked natively; the web build
// exports them to the page (app/web_main.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace qt {

class Engine;
class PrefStore;
struct CanvasFit;

// { scene, sceneIndex, moves, par, root, cubes, isMove, goal, cleared, curStage, held, tutorial,
//   hint, hints, curPage, pageIndex, scrolling, fading, music, musicOn, effectsOn }; the piece's
// keys, curStage, held (the piece ignores swipes), tutorial (the name of the tutorial overlay on
// screen, or null), hint (the last hinted direction in this scene, or null) and hints (hints
// used on this stage in this run) are null outside a stage scene; curPage is -1 and pageIndex
// and scrolling null outside the stage select screen (there pageIndex is the strip's page
// index, 0 or negative, and scrolling is true while a page scroll animates); music is -1 while
// no track plays; musicOn and effectsOn are the sound settings.
std::string AutomationState(Engine& engine);

// The text of the first active object named `name`: an input field's text, a label's, or a
// button's label; "null" when there is none.
std::string AutomationText(const Engine& engine, std::string_view name);

// { x, y, width, height, active, interactable } of the first active object named `name`, in
// CSS pixels of the viewport with x and y the top-left corner: a UI element's rectangle, or
// the projected bounds of a world object and its renderers. "null" when there is none.
// `canvasOrigin` is the canvas's top-left corner on the page.
std::string AutomationFind(const Engine& engine, std::string_view name, const CanvasFit& fit,
                           Vec2 canvasOrigin);

// Every label drawn now, in draw order: a JSON array of { name, text, fontSize, alpha, x, y,
// width, height, box, parent }. fontSize is the size a browser would give it, the em square in
// CSS pixels; x, y, width and height are the bounds of its glyphs' ink in CSS pixels of the
// viewport (null for text that draws nothing); box is the label's own rectangle and parent its
// parent's, each { x, y, width, height }. Empty labels are left out.
std::string AutomationTexts(const Engine& engine, const CanvasFit& fit, Vec2 canvasOrigin);

// { stageCount, stage, mission, selectOk, clearEffect, curPage } read back from the store.
std::string AutomationProgress(const PrefStore& prefs);

// A JSON array of strings.
std::string AutomationLines(const std::vector<std::string>& lines);

}  // namespace qt
