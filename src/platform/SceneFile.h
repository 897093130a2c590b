// Scene and template files: JSON read and written through the component
// registry and the reflection records. See content/README.md for the format.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class GameObject;
class World;
struct TypeDesc;

// A fault in a scene or template file: names the file and the JSON pointer.
class SceneFileError : public std::runtime_error {
public:
    SceneFileError(std::string file, std::string pointer, const std::string& what);
    const std::string& file() const { return m_file; }
    const std::string& pointer() const { return m_pointer; }

private:
    std::string m_file, m_pointer;
};

namespace SceneFile {
// Parses a file's text; throws SceneFileError on a syntax error.
nlohmann::json Parse(const std::string& text, const std::string& fileName);

// A file's text parsed for building, in the fast reader's own form (a DOM only
// for the rare text that reader refuses and the DOM parser still accepts, such
// as integers beyond 64 bits). It reads the same as Parse's result: members in
// key order, a repeated key's last value. Copies share the parsed text.
class Document {
public:
    struct Impl;
    Document() = default;
    explicit Document(std::shared_ptr<const Impl> impl) : m_impl(std::move(impl)) {}
    const Impl* impl() const { return m_impl.get(); }

private:
    std::shared_ptr<const Impl> m_impl;
};
// Throws SceneFileError on a syntax error, with the same message as Parse.
Document ParseDocument(std::string_view text, const std::string& fileName);

// Builds the objects of a parsed scene ({"objects": [...]}) into `world` as
// roots of scene `sceneHandle`. Awake runs after every object and reference
// exists (the caller runs it when `runAwake` is false). On a fault nothing is
// left behind and SceneFileError is thrown.
std::vector<GameObject*> BuildScene(World& world, const nlohmann::json& doc, const std::string& fileName,
                                    int sceneHandle, bool runAwake = true);
std::vector<GameObject*> BuildScene(World& world, const Document& doc, const std::string& fileName, int sceneHandle,
                                    bool runAwake = true);

// A template object ({"object": {...}}) by resource path ("UI/SelectUI" is the
// file UI/SelectUI.json in the content root), copied under `parent`.
// Returns null (with an error line naming the file and the fault) on failure.
GameObject* InstantiateTemplate(World& world, const std::string& resourcePath, GameObject* parent = nullptr);

// A copy of a live object tree; references inside the tree point at the
// copies, references outside it stay as they were.
GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);

// JSON of one value of a reflected type (references written as "#<instance
// id>"), and back; the authoring dump uses these too.
nlohmann::json ValueToJson(const TypeDesc& type, const void* value);
// Throws SceneFileError (file and pointer as given) on a value that does not fit.
void ValueFromJson(const TypeDesc& type, void* value, const nlohmann::json& j, const std::string& fileName,
                   const std::string& pointer);
}  // namespace SceneFile
