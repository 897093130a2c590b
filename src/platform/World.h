// The engine's world: every scene object, the frame loop, time, input, waiting
// routines, scenes and end-of-frame destruction. One World is current at a time
// (the game's, or a test's); the static helpers of Time, Input etc. read it.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/ComponentCast.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Routine.h"
#include "platform/SlotList.h"
#include "platform/StepClock.h"

class Physics;
class SceneManager;
class UIEventSystem;

struct FrameTime {
    float deltaTime = 0;  // scaled by timeScale
    float unscaledDeltaTime = 0;
    double time = 0;  // scaled game time since start
    double unscaledTime = 0;
    float timeScale = 1;
    long long frameCount = 0;  // frames completed before this one
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The most recently created World that is still alive.
    static World* Current();

    // --- objects
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // Marks an object (with its subtree) or a component for destruction at the
    // end of the frame. Destroying twice is harmless.
    void Destroy(Object* object);
    void DestroyImmediate(GameObject* object);
    void DontDestroyOnLoad(GameObject& object);
    void SetSceneOf(GameObject& root, int sceneHandle) { root.root()->m_scene = sceneHandle; }

    // In creation order. While objects are being destroyed (in OnDestroy and
    // OnDisable at the frame end) a destroyed one's entry reads null.
    const std::vector<GameObject*>& objects() const { return m_objectList; }
    std::vector<GameObject*> RootObjects() const;
    // A root by name, or a path from a root ("UIPool/First").
    GameObject* Find(std::string_view path) const;
    // Changes whenever an object or component is added or removed, or one
    // turns active or enabled or stops being so: what is drawn may differ.
    // Unique across worlds, so a cache keyed on it cannot mistake a new world
    // for an old one.
    unsigned contentsVersion() const { return m_contentsVersion; }
    void MarkContentsChanged();

    // Objects whose world pose changed (a moved parent moves its children)
    // or whose drawn look changed, so that a reader such as a renderer can
    // redo only those. Nothing is listed while no reader is open. Entries may
    // name objects destroyed since: read them only while contentsVersion()
    // is the one seen at the last read.
    //
    // The objects changed since `reader` (any address, one list each) last
    // read (again, if another reader read in between). False when
    // its list overflowed or it is new: then any object may have changed.
    bool TakeChanged(const void* reader, std::span<GameObject* const>& changed);
    void NoteChanged(GameObject& g);
    // A change of what is drawn rather than where (a renderer's mesh or
    // colour), listed as above and counted: a reader that sees the count it
    // saw at its last read knows its listed objects only moved.
    void NoteLookChanged(GameObject& g) {
        ++m_lookChanges;
        NoteChanged(g);
    }
    unsigned lookChanges() const { return m_lookChanges; }

    // Components of all loaded scenes, in creation order.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : m_components.items)
            if (auto* t = ComponentCast<T>(c))
                if (includeInactive || c->gameObject().activeInHierarchy()) out.push_back(t);
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : m_components.items)
            if (auto* t = ComponentCast<T>(c))
                if (includeInactive || c->gameObject().activeInHierarchy()) return t;
        return nullptr;
    }

    // --- frame
    // One drawn frame at time `now` (seconds on the runner's clock): the
    // fixed steps the clock says are due (see StepClock; `music` steers it
    // while a clip plays), each taking the input events that happened in it,
    // then the render phase at the blend between the last two steps. With
    // `stepLimit` >= 0 no step beyond that number runs. Returns the steps run.
    int Frame(double now, const MusicReading* music = nullptr, long long stepLimit = -1);

    // One simulation step, in this order:
    //  1. time        advance by `unscaledDt` (scaled by timeScale)
    //  2. input       this step's input events are applied; the UI takes
    //                 presses that hit a button (so they are not also a tap)
    //  3. start       Start() of components that have not started yet
    //  4. physics     trigger begin/end reports
    //  5. update      Update() of active components, creation order
    //  6. routines    waiting routines whose wait is over resume
    //  7. late update LateUpdate()
    //  8. end         destruction of marked objects, then activation of a scene
    //                 whose background load has finished
    // Game code only ever sees steps of StepClock::kStep; tests may step by
    // other amounts.
    void Step(double unscaledDt = StepClock::kStep);
    // The render phase on its own (Frame calls it after its steps).
    void Render();

    // The number of the step running now (1 for the first), or of the last
    // one between steps.
    long long stepNumber() const { return m_time.frameCount + (m_inStep ? 1 : 0); }
    bool inStep() const { return m_inStep; }
    StepClock& clock() { return m_clock; }
    // Where the frame being drawn stands between the last two steps (0..1).
    float renderAlpha() const { return m_renderAlpha; }
    // Canvas points to window pixels and back, on the first canvas (a
    // default one when the scene has none).
    Vec2 CanvasToWindow(Vec2 canvasPos) const;
    Vec2 WindowToCanvas(Vec2 windowPos) const;

    FrameTime& time() { return m_time; }
    const FrameTime& time() const { return m_time; }
    Input& input() { return m_input; }
    SceneManager& scenes() { return *m_scenes; }
    Physics& physics() { return *m_physics; }
    UIEventSystem& ui() { return *m_ui; }

    // Asks the running loop (headless or window) to stop after this frame.
    void RequestQuit(int exitCode = 0) {
        m_quitRequested = true;
        m_exitCode = exitCode;
    }
    bool quitRequested() const { return m_quitRequested; }
    // For a loop that stopped to hand the window over and runs again.
    void ClearQuitRequest() {
        m_quitRequested = false;
        m_exitCode = 0;
    }
    int exitCode() const { return m_exitCode; }

    // Called in the render phase (the window backend draws here).
    std::function<void(World&)> onRender;
    // Called after each phase; tests use it to check the frame order.
    std::function<void(const char* phase)> onPhase;
    // Called in each step's input phase with the events applied in it
    // (recording).
    std::function<void(World&, const std::vector<InputEvent>&)> onInput;

    // --- internal, for components and routines
    void RegisterComponent(Component& c);
    void UnregisterComponent(Component& c);
    void AddRoutine(Component& owner, Routine::Handle h);
    void StopRoutines(Component& owner);
    void RunAwake(GameObject& root);
    void NotifyActiveChanged(GameObject& root, bool nowActive);
    void NotifyEnabledChanged(Component& c, bool nowActive);
    // Object creation that defers Awake until the caller finishes setting up a
    // whole tree (scene loading, instantiation).
    struct DeferAwake {
        World& w;
        explicit DeferAwake(World& world) : w(world) { ++w.m_deferAwake; }
        ~DeferAwake() { --w.m_deferAwake; }
    };
    bool awakeDeferred() const { return m_deferAwake > 0; }
    void FlushDestroyed();
    void DestroySceneObjects(int sceneHandle);

private:
    friend class GameObject;
    void PhaseStart();
    void PhaseRoutines();
    void DestroyNow(GameObject* g);
    void DestroyTree(GameObject* g, GameObject* dyingParent);
    void FreeDestroyed();
    void DetachComponent(Component* c);
    void QueueStart(Component& c) { m_unstarted.Add(&c, c.m_unstartedSlot); }

    FrameTime m_time;
    Input m_input;
    StepClock m_clock;
    std::vector<InputEvent> m_stepEvents;  // reused by each step
    float m_renderAlpha = 1;
    bool m_inStep = false;
    // m_objects owns, m_objectList reads; both indexed by GameObject::m_slot.
    // A destroyed object leaves a null in m_objectList, and m_objects keeps
    // it, until the frame end's destruction is over (so removing N objects
    // costs O(N), not O(N^2)).
    std::vector<std::unique_ptr<GameObject>> m_objects;
    std::vector<GameObject*> m_objectList;
    std::size_t m_objectHoles = 0;
    unsigned m_contentsVersion = 0;
    // See TakeChanged. An object already listed past m_changedRead (where
    // the latest read stopped) is unread by every reader, so not listed
    // again. The list starts afresh (a new generation) once all have read it.
    struct ChangeReader {
        const void* owner;
        std::size_t next;
        bool lost;
    };
    std::vector<ChangeReader> m_changeReaders;
    std::vector<GameObject*> m_changed;
    unsigned m_changedGeneration = 1;
    std::size_t m_changedRead = 0;
    bool m_changedAllRead = false;
    unsigned m_lookChanges = 0;
    std::vector<std::unique_ptr<Object>> m_dying;  // components, freed once destruction is over
    int m_flushing = 0;
    std::vector<GameObject*> m_treeStack;  // reused by DestroyTree
    SlotList<Component> m_components;
    // Only components whose type overrides Update / LateUpdate stay here.
    SlotList<Component> m_update;
    SlotList<Component> m_lateUpdate;
    SlotList<Component> m_unstarted;
    std::vector<Component*> m_startBuffer;  // reused by PhaseStart
    std::vector<Object*> m_destroyQueue;
    // Reused by Step so the per-frame component snapshot does not allocate;
    // a nested Step finds it empty and simply allocates its own.
    std::vector<Component*> m_stepSnapshot;

    struct RoutineEntry {
        Ref<Component> owner;
        Component* ownerRaw;
        Routine::Handle handle;
    };
    std::vector<RoutineEntry> m_routines;
    std::vector<Routine::Handle> m_dueRoutines;  // reused by PhaseRoutines, like m_stepSnapshot

    std::unique_ptr<SceneManager> m_scenes;
    std::unique_ptr<Physics> m_physics;
    std::unique_ptr<UIEventSystem> m_ui;
    int m_deferAwake = 0;
    bool m_quitRequested = false;
    int m_exitCode = 0;
    World* m_previous = nullptr;
};

// Static readers of the current world, for game code.
namespace Time {
float deltaTime();
float unscaledDeltaTime();
double time();
float timeScale();
void SetTimeScale(float s);
long long frameCount();
}  // namespace Time

namespace Engine {
World& world();
Input& input();
inline void Destroy(Object* o) { world().Destroy(o); }
inline void Destroy(Object& o) { world().Destroy(&o); }
}  // namespace Engine
