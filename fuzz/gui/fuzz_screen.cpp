// Screen files from arbitrary text, read as "Data\Interface\f1024.int" of a
// private game folder with a receiver and a font: a screen must stay within
// its element and text bounds, keep 16-bit indices, draw finite vertices only,
// take mouse moves and menu steps while active, and end everything it made.

#include "Render/PRender.h"
#include "Render/PRenderObject.h"
#include "core/Globals.h"
#include "core/PScriptTask.h"
#include "fuzz/script/FuzzGameFolder.h"
#include "gui/PFont.h"
#include "gui/PInterface.h"
#include "gui/PTextManager.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedRuntime.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

constexpr std::size_t kMaxElements = 1024;
constexpr std::size_t kMaxTexts = 256;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Built once and kept for all inputs, so whatever an input leaves in the receiver or the renderer
// would be met by the next one. The constructor body runs when all members exist, which lets it
// register the receiver and publish the text manager.
struct ScreenFuzzHost
{
    ScreenFuzzHost()
    {
        runtime.Dispatcher().RegisterName("events", &receiver);
        auto* font = new CPFont;
        // Every byte value gets the same width, so text has a measurable size whatever characters
        // the input holds.
        for (int code = 0; code < CPFont::kGlyphCount; ++code)
            font->SetWidth(static_cast<unsigned char>(code), 8.0f);
        font->SetLineHeight(12.0f);
        texts.AddFont("f", font);
        g_TextManager = &texts;
    }
    // Runs before the members are destroyed, so the global never points at a dead text manager.
    ~ScreenFuzzHost() { g_TextManager = nullptr; }

    FuzzGameFolder folder;
    ScopedRuntime runtime;
    CPScriptTask receiver;
    RenderTestHost render{1024, 768};
    CPTextManager texts;
};

// Walks the registry and tests each object's dynamic type. The tests are joined in one condition,
// so an object counts once even if it matches more than one type.
std::size_t CountLiveParts()
{
    std::size_t count = 0;
    for (const CPObject* object : g_ObjectRegistry().Objects())
        if (dynamic_cast<const CPGameObject*>(object) != nullptr ||
            dynamic_cast<const CPWindow*>(object) != nullptr ||
            dynamic_cast<const CPEditBox*>(object) != nullptr)
            ++count;
    return count;
}

// Every vertex the screen draws: finite position and texture coordinates.
void CheckFiniteVertices(const CPRenderObject* mesh)
{
    if (mesh == nullptr)
        return;
    for (const CPRenderVertex& vertex : mesh->GetVertices())
    {
        for (const float value : {vertex.position.x, vertex.position.y, vertex.position.z,
                                  vertex.texture0.x, vertex.texture0.y})
            Check(std::isfinite(value));
    }
}

void CheckScreen(CPInterface& screen)
{
    Check(screen.GetElementList().size() <= kMaxElements);
    Check(screen.GetDrawList().size() <= kMaxElements);
    Check(screen.GetTextMap().size() <= kMaxTexts);
    // Texts and elements share the child list, so its limit is their sum, 256 + 1024 = 1280.
    Check(screen.GetChildren().size() <= kMaxTexts + kMaxElements);
    const CPRenderObject* mesh = screen.GetScreenMesh();
    Check(mesh != nullptr);
    // An index equal to the vertex count already fails, since the last valid one is a place lower.
    // With an empty vertex list no index may exist.
    for (const CPRenderIndex index : mesh->GetIndices())
        Check(index < mesh->GetVertices().size());
    for (const auto& [name, box] : screen.GetEditBoxMap())
        Check(box.Get() == nullptr || box->GetText().size() <= 256);
    CheckFiniteVertices(mesh);
    if (const CPGameObject* cursor = screen.GetCursorObject())
        CheckFiniteVertices(cursor->GetRenderObject());
    // A text entry may have no object. It is passed on as null, which CheckFiniteVertices accepts.
    for (const auto& [name, text] : screen.GetTextMap())
        CheckFiniteVertices(text.textObject.Get() != nullptr ? text.textObject->GetRenderObject()
                                                             : nullptr);
}

// Input is sent only between Activate and Deactivate. The caller checks the screen both before and
// after this, so the bounds must also hold once the screen has been used.
void Exercise(CPInterface& screen)
{
    screen.Submit();
    screen.Activate(CPInterface::kActivationKey);
    for (const float point : {0.0f, 100.5f, 512.0f})
        BroadcastMouseMove(point, point);
    SelectNextButtonAll();
    SelectPreviousButtonAll();
    screen.Update();
    screen.Deactivate();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ScreenFuzzHost host;
    host.folder.Reset();
    const FolderScope scope(host.folder.Path());
    const std::filesystem::path path = host.folder.Path() / "Data" / "Interface" / "f1024.int";
    std::filesystem::create_directories(path.parent_path());
    {
        // The inner block closes the stream, which writes out buffered bytes before the screen
        // loads the file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Taken before the screen exists, so parts belonging to the lasting host are in both counts
    // and cancel out.
    const std::size_t before = CountLiveParts();
    {
        CPInterface screen;
        // The result of the load is not looked at: a screen must pass the same checks, a non-null
        // mesh included, whatever the text was.
        screen.Load("f", 1);
        CheckScreen(screen);
        Exercise(screen);
        CheckScreen(screen);
    }
    host.render.Queue().EndFrame();
    host.render.Render().SetLights();
    // Takes the receiver's commands until none is left, so none waits for the next input.
    while (host.receiver.SetNextCommand())
    {
    }
    // The screen has been destroyed at the end of its block. Equality catches a part left behind
    // as well as a host part wrongly removed.
    Check(CountLiveParts() == before);
    return 0;
}
