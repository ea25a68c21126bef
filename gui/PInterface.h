#pragma once
// An interface screen: a flat, screen-space menu or heads-up display drawn
// over the 3D view. Its windows and buttons come from one texture atlas and
// are drawn as the quads of one static mesh, the screen's visual; text
// elements and edit boxes are child objects "text"; a window named "cursor"
// becomes the child object "cursor" that follows the mouse. A screen may
// carry a directional light of its own.
//
// A screen is read from its screen file "Data\Interface\<name>1024.int" (see
// Load). The screen owns everything it makes (elements, edit boxes, child
// objects and their meshes) and deletes what is still live when it ends; its
// maps and lists hold references by address and serial, so an element deleted
// elsewhere reads as none.
//
// Every live screen is listed in g_InterfaceList() in creation order; mouse
// moves and menu navigation are applied to all listed screens.

#include "core/PGameObject.h"
#include "core/PHeldRef.h"
#include "core/PWeakRef.h"
#include "gui/PEditBox.h"
#include "gui/PTextElement.h"
#include "gui/PWindow.h"
#include "platform/d3d9/D3D9Types.h"
#include "platform/win32/Win32Types.h"

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

class CPRenderObject;
class CPTextReader;

class CPInterface : public CPGameObject
{
public:
    using ElementRef = CPHeldRef<CPWindow>;
    using ElementList = std::vector<ElementRef>;
    using WindowMap = std::unordered_map<std::string, ElementRef>;
    using EditBoxMap = std::unordered_map<std::string, CPHeldRef<CPEditBox>>;
    using TextMap = std::unordered_map<std::string, CPTextElement>;
    using ObjectMap = std::unordered_map<std::string, CPHeldRef<CPGameObject>>;

    static constexpr std::size_t kMapBuckets = 100;
    static constexpr int kMaterialIdBase = 200;
    static constexpr int kCursorMaterialId = 205;
    // The task key of the script functions that activate screens.
    static constexpr int kActivationKey = 450;

    // Game object "Interface" with its own static mesh as visual; listed last
    // in g_InterfaceList().
    CPInterface();
    // Leaves g_InterfaceList() and deletes what the screen made.
    ~CPInterface() override;
    CPInterface(const CPInterface&) = delete;
    CPInterface& operator=(const CPInterface&) = delete;

    // "CPInterface - " followed by the screen's name.
    std::string GetTypeName() const override;
    // Sets the active flag, sends the input manager's mouse position through
    // BroadcastMouseMove, then activates the game object under `key`.
    void Activate(int key) override;
    // Clears the active flag and deactivates the game object.
    void Deactivate() override;
    // Reads the screen file of `screenName`; `number` + 200 is the material
    // id. The object takes the screen's name. A file that cannot be read
    // leaves an empty, drawable screen without material or receiver and gives
    // E_FAIL; a screen loaded before is emptied first. Without a texture size
    // the file's windows and buttons are not read (their texture coordinates
    // need it); its texts and edit boxes are. Positions and sizes are bounded
    // (ClampScreenCoordinate), so every quad is finite.
    virtual HRESULT Load(const std::string& screenName, int number);
    // Adds the screen's light to the renderer's light table (when it has one
    // and the table has room), then the screen's tree to the render queue.
    virtual void Submit();
    // Sets the active flag and activates the game object, without the
    // mouse-move broadcast.
    virtual void SilentActivate(int key);

    // Rebuilds the quad mesh from the visible elements of the draw list.
    void Update();
    // Records the mouse position; on an active screen with a cursor moves the
    // cursor and tracks the hovered element.
    void OnMouseMove(float x, float y);
    // Hover tracking at a point, without moving the cursor.
    void HoverAt(float x, float y);
    // Menu navigation between the enabled, visible buttons of an active screen.
    void SelectNextButton();
    void SelectPreviousButton();

    float GetMouseX() const { return m_mouseX; }
    float GetMouseY() const { return m_mouseY; }
    CPRenderObject* GetScreenMesh() const;
    // The element stored under the name (a window or a button), or null.
    CPWindow* FindElement(const std::string& name) const;
    CPEditBox* FindEditBox(const std::string& name) const;
    // The text element stored under the name, or null.
    CPTextElement* FindText(const std::string& name);
    const WindowMap& GetWindowMap() const { return m_windowMap; }
    const ElementList& GetElementList() const { return m_elementList; }
    const ElementList& GetDrawList() const { return m_drawList; }
    const ElementList& GetButtonList() const { return m_buttonList; }
    const EditBoxMap& GetEditBoxMap() const { return m_editBoxMap; }
    const TextMap& GetTextMap() const { return m_textMap; }
    CPWindow* GetCurrentElement() const { return m_currentElement.Get(); }
    void SetCurrentElement(CPWindow* element) { m_currentElement = element; }
    const D3DLIGHT9& GetLight() const { return m_light; }
    bool HasLight() const { return m_lightOn; }
    CPGameObject* GetCursorObject() const { return m_cursorObject.Get(); }
    const ObjectMap& GetObjectMap() const { return m_objectMap; }
    bool IsScreenActive() const { return m_screenActive; }
    const std::string& GetCursorName() const { return m_cursorName; }
    void SetCursorName(const std::string& name) { m_cursorName = name; }
    // Hides the cursor object, then makes the object stored under `name` in
    // the object map the cursor (none when the map has no such object) and
    // keeps the name; a cursor found is shown at the mouse position.
    void SelectCursor(const std::string& name);
    // The atlas size in texture pixels given by the screen file.
    float GetTextureWidth() const { return m_textureWidth; }
    float GetTextureHeight() const { return m_textureHeight; }
    const std::string& GetTextureName() const { return m_textureName; }

protected:
    // Takes ownership: the object is deleted with the screen unless it has
    // ended before.
    void Own(CPObject* object);
    // Empties the screen and takes the name: no elements, texts, material or
    // receiver; the visual is the screen's mesh.
    void PrepareLoad(const std::string& name);
    void AddWindow(CPWindow* window);

private:
    struct Header;
    class FileLoader;
    friend class FileLoader;

    void DeleteOwned();
    void Clear();
    HRESULT ReadScreenFile(const std::string& screenName, int number);
    void ApplyHeader(const Header& header, int number);
    void AddButton(CPWindow* button);
    void SetCursor(const CPWindow& window);
    CPGameObject* MakeTextObject();
    void AddEditBox(const std::string& name, const CPTextElement& element, int maxLength,
                    const std::string* initialText);
    void AddText(const std::string& name, const CPTextElement& element,
                 const std::string& stringKey);

    // Everything the screen made, in order of making; deleted last to first.
    std::vector<CPWeakRef<CPObject>> m_owned;

    float m_mouseX = 0.0f;
    float m_mouseY = 0.0f;
    CPHeldRef<CPRenderObject> m_renderObject;
    WindowMap m_windowMap{kMapBuckets};
    ElementList m_spareList;
    ElementList m_elementList;
    ElementList m_drawList;
    ElementList m_buttonList;
    EditBoxMap m_editBoxMap{kMapBuckets};
    ElementRef m_currentElement;
    TextMap m_textMap{kMapBuckets};
    D3DLIGHT9 m_light{};
    bool m_lightOn = false;
    CPHeldRef<CPGameObject> m_cursorObject;
    ObjectMap m_objectMap{kMapBuckets};
    bool m_screenActive = false;
    std::string m_cursorName;

    std::string m_textureName;
    float m_textureWidth = 0.0f;
    float m_textureHeight = 0.0f;
    bool m_hasTextureSize = false;
};

// The live screens in creation order. Built on first use and never destroyed,
// so screens made or ended during static initialisation or at exit find it.
using CPInterfaceList = std::list<CPInterface*>;
CPInterfaceList& g_InterfaceList();

// Sends "mouse_move" with the point as fractions of the screen size to the
// category "interface", then gives the point to every listed screen.
void BroadcastMouseMove(float x, float y);
// Menu navigation on every listed screen.
void SelectNextButtonAll();
void SelectPreviousButtonAll();
