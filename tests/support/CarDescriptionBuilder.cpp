/*
 * Keeps a car description as a flat list of elements, each with its full path, and turns it into
 * XML on request. Set and Remove reach an element through At, which adds it and its missing
 * ancestors, and they return the builder so that calls can be chained. Text relies on parents
 * standing before their children in the list, an order that At creates and RemoveElement keeps.
 */
#include "tests/support/CarDescriptionBuilder.h"

#include <tinyxml.h>

#include <algorithm>
#include <map>

namespace
{

// "physics/params/speed" gives "physics/params"; a top-level path has no slash and gives an empty
// string, which stands for the document itself.
std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string LeafOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsWithin(const std::string& path, const std::string& ancestor)
{
    // The added slash keeps siblings apart: "camera" covers "camera/x" but not "camera2".
    // Searching backwards from position 0 can match at the start only.
    return path == ancestor || path.rfind(ancestor + "/", 0) == 0;
}

} // namespace

CarDescriptionBuilder CarDescriptionBuilder::FourWheelCar()
{
    CarDescriptionBuilder car;
    car.Set("physics", "debug", "false")
        .Set("physics/geometry/wheels", "count", "4")
        .Set("physics/geometry/wheels", "x", "0.25")
        .Set("physics/geometry/wheels", "y", "0.4")
        .Set("physics/geometry/wheels", "length", "1.25")
        .Set("physics/geometry/wheels", "radius", "0.45")
        .Set("physics/geometry/wheels", "front_min_radius", "0.2")
        .Set("physics/geometry/wheels", "back_min_radius", "0.3")
        .Set("physics/geometry/wheels", "width", "0.35")
        .Set("physics/geometry/wheels", "fixed", "none")
        .Set("physics/params/wheels", "spring1", "141")
        .Set("physics/params/wheels", "spring2", "152")
        .Set("physics/params/wheels", "damping", "163")
        .Set("physics/params/speed", "max_front_speed", "31")
        .Set("physics/params/speed", "max_rear_speed", "16")
        .Set("physics/params/speed", "angle", "12.5")
        .Set("physics/params/friction", "front", "101")
        .Set("physics/params/friction", "back", "241")
        .Set("physics/params/friction", "slide", "0.8")
        .Set("physics/params/acceleration", "front", "102")
        .Set("physics/params/acceleration", "back", "103")
        .Set("physics/params/acceleration", "brake", "104")
        .Set("physics/params/acceleration", "accel_front", "1.5")
        .Set("physics/params/acceleration", "accel_back", "2.25")
        .Set("physics/params/acceleration", "speed_front", "40")
        .Set("physics/params/acceleration", "speed_back", "-7.125")
        .Set("physics/params/inertion", "yaw", "0.05")
        .Set("physics/params/inertion", "pitch", "0.15")
        .Set("camera", "fov_div", "3")
        .Set("render/shadow", "name", "jeep_shadow");
    return car;
}

CarDescriptionBuilder::Element& CarDescriptionBuilder::At(const std::string& path)
{
    const auto found = std::find_if(m_elements.begin(), m_elements.end(),
                                    [&path](const Element& e) { return e.path == path; });
    if (found != m_elements.end())
        return *found;
    // The parent is added before the element, and the recursion does the same further up: a first
    // "physics/params/speed" adds "physics", then "physics/params", then itself.
    if (const std::string parent = ParentOf(path); !parent.empty())
        At(parent);
    m_elements.push_back({path, {}});
    // The reference holds until the list next changes, because adding an element may move the
    // others.
    return m_elements.back();
}

CarDescriptionBuilder& CarDescriptionBuilder::Set(const std::string& path,
                                                  const std::string& attribute,
                                                  const std::string& value)
{
    Element& element = At(path);
    // An existing attribute gets its new value in place and so keeps its position; a new one goes
    // to the end.
    for (auto& [name, current] : element.attributes)
    {
        if (name == attribute)
        {
            current = value;
            return *this;
        }
    }
    element.attributes.emplace_back(attribute, value);
    return *this;
}

CarDescriptionBuilder& CarDescriptionBuilder::Remove(const std::string& path,
                                                     const std::string& attribute)
{
    // At makes an element that is absent, so removing from an unknown path leaves an empty element
    // there.
    std::erase_if(At(path).attributes,
                  [&attribute](const auto& a) { return a.first == attribute; });
    return *this;
}

CarDescriptionBuilder& CarDescriptionBuilder::RemoveElement(const std::string& path)
{
    // Descendants go too, because Text looks up the parent of each element and would throw for an
    // orphan.
    std::erase_if(m_elements, [&path](const Element& e) { return IsWithin(e.path, path); });
    return *this;
}

std::string CarDescriptionBuilder::Text() const
{
    TiXmlDocument document;
    // Maps each path to its node in the document, for the children that come later in the list.
    std::map<std::string, TiXmlNode*> made;
    for (const Element& element : m_elements)
    {
        TiXmlElement node(LeafOf(element.path));
        for (const auto& [name, value] : element.attributes)
            node.SetAttribute(name, value);
        const std::string parent = ParentOf(element.path);
        TiXmlNode* into = parent.empty() ? static_cast<TiXmlNode*>(&document) : made.at(parent);
        // InsertEndChild adds a copy and returns it. The map has to keep that copy, since node
        // ends with this pass of the loop.
        made[element.path] = into->InsertEndChild(node);
    }
    TiXmlPrinter printer;
    document.Accept(&printer);
    // The text belongs to the printer, so it is copied into the returned string before the printer
    // goes.
    return printer.CStr();
}
