/*
 * Builds a menu screen from its text file and keeps what it made until the next load or the
 * screen's end. Load empties the screen, reads and applies the header, lets FileLoader create the
 * elements through the screen's own methods, and finishes with Update. Objects made on the way are
 * registered through Own, while the maps and lists merely refer to them, so Clear drops those
 * references before it deletes. Submit later passes the light and the object tree to the renderer.
 */
#include "gui/PInterface.h"

#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "Render/PRenderObject.h"
#include "Render/PRenderQueue.h"
#include "Render/SceneText.h"
#include "career/PGameState.h"
#include "core/GameFileName.h"
#include "core/Globals.h"
#include "core/PCommandDispatcher.h"
#include "core/PDataFile.h"
#include "core/PInputManager.h"
#include "core/PLog.h"
#include "core/PScriptTask.h"
#include "core/PTextReader.h"
#include "core/PTokenizer.h"
#include "core/StringHelpers.h"
#include "core/TextNumbers.h"
#include "gui/PButton.h"
#include "gui/ScreenAnchor.h"
#include "gui/TextQuads.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>

namespace
{

constexpr const char* kInterfaceFolder = "Data\\Interface";
constexpr int kScreenFileSize = 1024;
constexpr const char* kEffect = "interface.fx";
constexpr const char* kSmoothEffect = "interface2.fx";
constexpr float kLightRange = 10000.0f;
constexpr float kTextOffset = 0.5f;

// Bounds on what a screen file may make.
constexpr int kMaxFileBytes = 1 << 20;
constexpr std::size_t kMaxElements = 1024;
constexpr std::size_t kMaxTexts = 256;
constexpr int kMaxEditLength = 256;
constexpr std::size_t kMaxFields = 32;

using Fields = std::vector<std::string>;

Fields Split(const std::string& line, const char* separator)
{
    CPTokenizer tokenizer(line, separator, true);
    Fields fields;
    std::string token;
    // Fields past the 32nd are dropped, which bounds what one long line can allocate.
    while (fields.size() < kMaxFields && tokenizer.NextToken(token))
        fields.push_back(token);
    return fields;
}

float FloatAt(const Fields& fields, std::size_t index)
{
    return TextToFloat(SceneField(fields, index));
}

// The element line's name (first word) and its comma-separated values
// (second word).
std::pair<std::string, Fields> NameAndValues(const std::string& line)
{
    // Just the first two space-separated words count: "title 10,20,small,12" gives the name
    // "title" and four values, and whatever follows a second space is dropped.
    const Fields words = Split(line, " ");
    return {SceneField(words, 0), Split(SceneField(words, 1), ",")};
}

std::string ScreenFilePath(const std::string& screenName)
{
    return std::string(kInterfaceFolder) + "\\" + screenName + std::to_string(kScreenFileSize) +
           ".int";
}

bool IsTextureSize(float size)
{
    return std::isfinite(size) && size > 0.0f;
}

void BoundPosition(CPTextElement& element)
{
    element.x = ClampScreenCoordinate(element.x);
    element.y = ClampScreenCoordinate(element.y);
}

} // namespace

// The first three lines of a screen file.
struct CPInterface::Header
{
    std::string receiver;
    std::string texture;
    float textureWidth = 0.0f;
    float textureHeight = 0.0f;
    bool lightOn = false;
    D3DXVECTOR3 lightDirection{0.0f, 0.0f, 0.0f};
    D3DCOLORVALUE lightColour{0.0f, 0.0f, 0.0f, 0.0f};
    bool smooth = false;
};

// Reads the element lines of a screen file into the screen.
class CPInterface::FileLoader
{
public:
    FileLoader(CPInterface& screen, CPTextReader& reader) : m_screen(screen), m_reader(reader) {}

    bool ReadHeader(Header& header)
    {
        std::string line;
        // A missing receiver line is the one thing that fails the header.
        if (!m_reader.ReadLine(header.receiver))
            return false;
        m_reader.ReadLine(line);
        const Fields texture = Split(line, ",");
        header.texture = SceneField(texture, 0);
        header.textureWidth = FloatAt(texture, 1);
        header.textureHeight = FloatAt(texture, 2);
        m_reader.ReadLine(line);
        // The second field switches the light on, the third to fifth are its direction and the
        // sixth to eighth its colour. The ninth chooses the smooth effect and is read even when
        // the light is off, so it must keep its place in the line.
        const Fields light = Split(line, ",");
        header.lightOn = SceneField(light, 1) == "on";
        if (header.lightOn)
        {
            header.lightDirection = {FloatAt(light, 2), FloatAt(light, 3), FloatAt(light, 4)};
            header.lightColour = {FloatAt(light, 5), FloatAt(light, 6), FloatAt(light, 7), 0.0f};
        }
        header.smooth = SceneField(light, 8) == "smooth";
        return true;
    }

    void ReadElements()
    {
        std::string line;
        // A keyword line picks a handler, which takes the data lines after it from the same
        // reader. Lines that are no keyword are passed over, which is also how the data lines left
        // behind by an element refused for the limit are stepped past.
        while (m_reader.ReadLine(line))
        {
            ToLower(line);
            if (line == "window")
                ReadWindow();
            else if (line == "button")
                ReadButton();
            else if (line == "textedit")
                ReadEditBox();
            else if (line == "text")
                ReadText();
        }
    }

private:
    bool MayAddElement() const
    {
        // Cursor windows do not enter m_elementList, so they are counted apart; otherwise a file
        // of cursor windows alone would never reach the limit. With 1000 listed elements and 24
        // cursors the next one is refused.
        if (m_screen.m_elementList.size() + m_cursors < kMaxElements)
            return true;
        GetLog().Print(0, "Screen \"%s\": more than %zu elements; the rest are not read\n",
                       m_screen.GetName().c_str(), kMaxElements);
        return false;
    }

    // Reads the next line of a text or edit box; false once the screen
    // holds all the texts it may (the line is read and dropped).
    bool NextTextLine(std::string& name, Fields& values)
    {
        std::string line;
        // Read before the limit is tested, so that the line of a refused text is not taken for a
        // keyword.
        m_reader.ReadLine(line);
        if (!MayAddText())
            return false;
        // Counted here and not taken from m_textMap, where texts of the same name share one entry.
        ++m_texts;
        std::tie(name, values) = NameAndValues(line);
        return true;
    }

    bool MayAddText() const
    {
        if (m_texts < kMaxTexts)
            return true;
        GetLog().Print(0, "Screen \"%s\": more than %zu texts; the rest are not read\n",
                       m_screen.GetName().c_str(), kMaxTexts);
        return false;
    }

    // Window and button lines of a screen without a texture size are read
    // and dropped: their texture coordinates need it.
    bool SkipWithoutTexture(int lines)
    {
        // True tells the caller that the data lines are already consumed and the element must not
        // be made.
        if (m_screen.m_hasTextureSize)
            return false;
        std::string line;
        for (int i = 0; i < lines; ++i)
            m_reader.ReadLine(line);
        return true;
    }

    void ReadWindow()
    {
        if (SkipWithoutTexture(1) || !MayAddElement())
            return;
        auto* window = new CPWindow(&m_screen);
        m_screen.Own(window);
        window->SetVisible(true);
        window->Read(m_reader, m_screen.m_textureWidth, m_screen.m_textureHeight);
        // The name is known only after Read, so the cursor is told apart here. A cursor window
        // stays owned by the screen but joins no list or map; SetCursor copies its quad into a
        // separate child object.
        if (window->GetName() == "cursor")
        {
            ++m_cursors;
            m_screen.SetCursor(*window);
        }
        else
            m_screen.AddWindow(window);
    }

    void ReadButton()
    {
        // A button has three data lines where a window has one; a wrong count would leave data to
        // be read as keywords.
        if (SkipWithoutTexture(3) || !MayAddElement())
            return;
        auto* button = new CPButton(&m_screen);
        m_screen.Own(button);
        button->SetVisible(true);
        button->ReadStates(m_reader, m_screen.m_textureWidth, m_screen.m_textureHeight);
        // Added after ReadStates because the map is keyed by the button's name.
        m_screen.AddButton(button);
    }

    // name x,y,font,maxLength[,anchor[,initial text]]
    void ReadEditBox()
    {
        std::string name;
        Fields values;
        if (!NextTextLine(name, values))
            return;
        CPTextElement element;
        element.x = FloatAt(values, 0) + kTextOffset;
        element.y = FloatAt(values, 1) + kTextOffset;
        element.font = SceneField(values, 2);
        const int maxLength = std::clamp(TextToInt(SceneField(values, 3)), 0, kMaxEditLength);
        if (values.size() > 4)
            ApplyAnchor(element.x, element.y, values[4]);
        // Bounded last, after the offset and the anchor, so the limit holds for the final
        // position.
        BoundPosition(element);
        // A sixth field selects the constructor with an initial text. The pointer refers to the
        // local values and is good for this call only.
        m_screen.AddEditBox(name, element, maxLength, values.size() > 5 ? &values[5] : nullptr);
    }

    // name font,x,y,string key[,anchor]
    void ReadText()
    {
        std::string name;
        Fields values;
        if (!NextTextLine(name, values))
            return;
        CPTextElement element;
        element.font = SceneField(values, 0);
        element.x = FloatAt(values, 1) + kTextOffset;
        element.y = FloatAt(values, 2) + kTextOffset;
        if (values.size() > 4)
            ApplyAnchor(element.x, element.y, values[4]);
        BoundPosition(element);
        m_screen.AddText(name, element, SceneField(values, 3));
    }

    CPInterface& m_screen;
    CPTextReader& m_reader;
    std::size_t m_cursors = 0;
    std::size_t m_texts = 0;
};

CPInterfaceList& g_InterfaceList()
{
    static auto* list = new CPInterfaceList;
    return *list;
}

CPInterface::CPInterface() : CPGameObject("Interface")
{
    auto* mesh = new CPRenderObject(this);
    // The mesh is owned like the other objects, but m_renderObject remembers it, and by that Clear
    // recognises and spares it.
    Own(mesh);
    m_renderObject = mesh;
    SetVisual(mesh, kStaticMesh);
    g_InterfaceList().push_back(this);
}

CPInterface::~CPInterface()
{
    // Leaves the list before anything is deleted, so a walk over the screens cannot meet a
    // half-destroyed one. Clear spares the mesh, which DeleteOwned then deletes after the held
    // reference is dropped.
    g_InterfaceList().remove(this);
    Clear();
    m_renderObject = nullptr;
    DeleteOwned();
}

std::string CPInterface::GetTypeName() const
{
    return "CPInterface - " + GetName();
}

void CPInterface::Activate(int key)
{
    // Set before the broadcast, because a mouse move shifts the cursor and tracks hovering on
    // active screens only. Without an input manager the point sent is (0, 0).
    m_screenActive = true;
    int x = 0;
    int y = 0;
    if (g_InputManager != nullptr)
        g_InputManager->GetMousePosition(x, y);
    BroadcastMouseMove(static_cast<float>(x), static_cast<float>(y));
    CPGameObject::Activate(key);
}

void CPInterface::Deactivate()
{
    m_screenActive = false;
    CPGameObject::Deactivate();
}

void CPInterface::SilentActivate(int key)
{
    m_screenActive = true;
    CPGameObject::Activate(key);
}

HRESULT CPInterface::Load(const std::string& screenName, int number)
{
    PrepareLoad(screenName);
    const HRESULT result = ReadScreenFile(screenName, number);
    // Runs after a failed read too, so the mesh is rebuilt from the emptied draw list and shows no
    // quads of the earlier screen.
    Update();
    return result;
}

// Forgets what an earlier load made, its material and receiver included.
void CPInterface::PrepareLoad(const std::string& name)
{
    Clear();
    ClearReceiver();
    // Clear spares the mesh and with it the old material, which a failed load would otherwise
    // leave in place.
    if (CPRenderObject* mesh = m_renderObject.Get())
        mesh->SetMaterial({});
    SetName(name);
    SetVisual(m_renderObject.Get(), kStaticMesh);
    MarkTransformsDirty();
}

HRESULT CPInterface::ReadScreenFile(const std::string& screenName, int number)
{
    const std::string path = ScreenFilePath(screenName);
    if (!IsGameFileName(path))
    {
        GetLog().Print(0, "Screen name \"%s\" leaves the game folder; not loaded\n",
                       screenName.c_str());
        return E_FAIL;
    }
    CPDataFile file(path);
    if (FAILED(file.Load()))
        return E_FAIL;
    if (file.GetLength() > kMaxFileBytes)
    {
        GetLog().Print(0, "Screen file \"%s\" is larger than %d bytes; not read\n", path.c_str(),
                       kMaxFileBytes);
        return E_FAIL;
    }
    CPTextReader reader(file.GetData(), file.GetLength());
    FileLoader loader(*this, reader);
    // Filled apart from the screen, so a file without a first line fails before any of its values
    // are applied.
    Header header;
    if (!loader.ReadHeader(header))
        return E_FAIL;
    // Both sides must be finite and above zero; 1024 x 0 counts as no texture size.
    m_hasTextureSize = IsTextureSize(header.textureWidth) && IsTextureSize(header.textureHeight);
    if (!m_hasTextureSize)
        GetLog().Print(0, "Screen file \"%s\": texture size %gx%g; its windows are not read\n",
                       path.c_str(), static_cast<double>(header.textureWidth),
                       static_cast<double>(header.textureHeight));
    // Must come before the elements: windows and buttons are read with the texture size stored
    // here, and the cursor's material is made from the texture name.
    ApplyHeader(header, number);
    loader.ReadElements();
    return S_OK;
}

void CPInterface::ApplyHeader(const Header& header, int number)
{
    if (g_CommandDispatcher != nullptr)
        SetReceiver(g_CommandDispatcher->FindReceiver(header.receiver));
    m_textureName = header.texture;
    m_textureWidth = header.textureWidth;
    m_textureHeight = header.textureHeight;
    m_lightOn = header.lightOn;
    if (m_lightOn)
    {
        // Starts from zeros, so no value of an earlier screen's light survives.
        m_light = D3DLIGHT9{};
        m_light.Type = D3DLIGHT_DIRECTIONAL;
        m_light.Direction = header.lightDirection;
        m_light.Diffuse = header.lightColour;
        m_light.Specular = header.lightColour;
        m_light.Range = kLightRange;
    }
    // Without a material manager the mesh keeps the empty material set by PrepareLoad.
    if (g_MaterialManager != nullptr)
        m_renderObject->SetMaterial(g_MaterialManager->GetMaterial(
            number + kMaterialIdBase, header.smooth ? kSmoothEffect : kEffect, {m_textureName}));
}

void CPInterface::Submit()
{
    if (g_Render == nullptr)
        return;
    // A full light table costs the screen its light, not its place in the render queue.
    if (m_lightOn && g_Render->GetLightCount() < CPRender::kMaxLights)
        g_Render->AddLight(m_light);
    if (CPRefPtrT<CPRenderQueue> queue = g_Render->GetRenderQueue())
        queue->AddTree(this);
}

void CPInterface::AddWindow(CPWindow* window)
{
    // With a repeated name the map keeps the later window, while both stay in the lists; the
    // earlier one is then no longer found by name.
    m_windowMap[window->GetName()] = window;
    m_elementList.emplace_back(window);
    m_drawList.emplace_back(window);
}

void CPInterface::AddButton(CPWindow* button)
{
    // A button is also a window to the map, the element list and the draw list; m_buttonList is
    // the extra list that holds buttons alone.
    AddWindow(button);
    m_buttonList.emplace_back(button);
}

// A later cursor window replaces the cursor object of an earlier one.
void CPInterface::SetCursor(const CPWindow& window)
{
    if (CPGameObject* previous = m_cursorObject.Get())
    {
        // The mesh pointer is fetched while its owner still lives, and the references go before
        // the deletes. The entries left in m_owned then read as none, so neither object is deleted
        // twice.
        CPObject* previousMesh = previous->GetVisual();
        m_cursorObject = nullptr;
        m_objectMap.erase("cursor");
        delete previous;
        delete previousMesh;
    }
    auto* cursor = new CPGameObject("cursor");
    Own(cursor);
    auto* mesh = new CPRenderObject(cursor);
    Own(mesh);
    const CPWindow::Vertices& vertices = window.GetVertices();
    const CPWindow::Indices& indices = window.GetIndices();
    mesh->SetGeometry({vertices.begin(), vertices.end()}, {indices.begin(), indices.end()});
    // Vertices 0 and 2 serve as opposite corners, from which the box gets the midpoint and half
    // the diagonal: (10, 20) and (42, 60) give (26, 40) and (16, 20).
    const D3DXVECTOR3& first = vertices[0].position;
    const D3DXVECTOR3& third = vertices[2].position;
    cursor->AddPartBox(CPOrientedBox((first + third) * 0.5f, (third - first) * 0.5f));
    if (g_MaterialManager != nullptr)
        mesh->SetMaterial(
            g_MaterialManager->GetMaterial(kCursorMaterialId, kEffect, {m_textureName}));
    cursor->SetVisual(mesh, kStaticMesh);
    m_cursorObject = cursor;
    AddChild(cursor);
    // Entered under a fixed name so that SelectCursor("cursor") can find it again.
    m_objectMap["cursor"] = cursor;
}

void CPInterface::SelectCursor(const std::string& name)
{
    if (CPGameObject* previous = m_cursorObject.Get())
        previous->SetVisible(false);
    const auto found = m_objectMap.find(name);
    m_cursorObject = found != m_objectMap.end() ? found->second.Get() : nullptr;
    m_cursorName = name;
    if (CPGameObject* cursor = m_cursorObject.Get())
    {
        cursor->SetVisible(true);
        // Mouse moves go to the current cursor only, so a newly chosen one may stand at an old
        // place until it is set here.
        cursor->SetPosition(m_mouseX, m_mouseY, 0.0f);
        cursor->UpdateTransforms();
    }
}

CPGameObject* CPInterface::MakeTextObject()
{
    auto* text = new CPGameObject("text");
    Own(text);
    auto* mesh = new CPRenderObject(text);
    Own(mesh);
    text->SetVisual(mesh, kStaticMesh);
    return text;
}

void CPInterface::AddEditBox(const std::string& name, const CPTextElement& element, int maxLength,
                             const std::string* initialText)
{
    CPTextElement stored = element;
    // The text object must be in the element before the box is built, because the box copies the
    // element and draws into it at once.
    stored.textObject = MakeTextObject();
    // The map holds its own copy beside the box's, so FindText finds edit boxes too, but changing
    // the element it returns does not change the one in the box.
    m_textMap[name] = stored;
    auto* box = initialText != nullptr ? new CPEditBox(stored, maxLength, *initialText)
                                       : new CPEditBox(stored, maxLength);
    // Owned after its text object and mesh, so deletion from last to first ends the box before
    // them.
    Own(box);
    m_editBoxMap[name] = box;
    AddChild(stored.textObject.Get());
}

void CPInterface::AddText(const std::string& name, const CPTextElement& element,
                          const std::string& stringKey)
{
    CPTextElement stored = element;
    stored.textObject = MakeTextObject();
    m_textMap[name] = stored;
    AddChild(stored.textObject.Get());
    static const std::string noText;
    // Without a game state the key cannot be looked up; the element is still stored and built,
    // with no text.
    const std::string& text = g_GameState != nullptr ? g_GameState->GetInfoText(stringKey) : noText;
    BuildTextQuads(g_TextManager, stored, stored.font, text);
}

CPRenderObject* CPInterface::GetScreenMesh() const
{
    return m_renderObject.Get();
}

CPWindow* CPInterface::FindElement(const std::string& name) const
{
    const auto found = m_windowMap.find(name);
    // An entry whose element was deleted elsewhere gives null as well, just like an unknown name.
    return found == m_windowMap.end() ? nullptr : found->second.Get();
}

CPEditBox* CPInterface::FindEditBox(const std::string& name) const
{
    const auto found = m_editBoxMap.find(name);
    return found == m_editBoxMap.end() ? nullptr : found->second.Get();
}

CPTextElement* CPInterface::FindText(const std::string& name)
{
    const auto found = m_textMap.find(name);
    // Points into the map: adding other texts keeps it valid, but Clear, and so the next Load,
    // ends it.
    return found == m_textMap.end() ? nullptr : &found->second;
}

void CPInterface::Own(CPObject* object)
{
    m_owned.emplace_back(object);
}

// Last made first: a text object goes before the edit box that names it.
void CPInterface::DeleteOwned()
{
    while (!m_owned.empty())
    {
        // The entry is popped before the delete, so the list holds no dying object while a
        // destructor runs. One that ended earlier reads as null, and deleting null does nothing.
        CPObject* object = m_owned.back().Get();
        m_owned.pop_back();
        delete object;
    }
}

// Forgets and deletes everything a screen file made; the screen's own mesh
// stays, emptied.
void CPInterface::Clear()
{
    m_cursorName.clear();
    m_objectMap.clear();
    m_cursorObject = nullptr;
    m_textMap.clear();
    m_currentElement = nullptr;
    m_editBoxMap.clear();
    m_spareList.clear();
    m_elementList.clear();
    m_drawList.clear();
    m_buttonList.clear();
    m_windowMap.clear();
    m_lightOn = false;
    CPRenderObject* mesh = m_renderObject.Get();
    // The old list is swapped out and m_owned restarted with the mesh alone before the first
    // delete, so it is already in its final state while destructors run.
    std::vector<CPWeakRef<CPObject>> made;
    made.swap(m_owned);
    if (mesh != nullptr)
        m_owned.emplace_back(mesh);
    // Goes backwards, so the mesh of a text or cursor object, made after it, is deleted before it.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (CPObject* object = it->Get(); object != mesh)
            delete object;
}
