#include "platform/World.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <typeinfo>

#include "platform/EngineServices.h"
#include "platform/SceneManager.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIEventSystem.h"

namespace {
World*& CurrentSlot() { return Engine::services().world; }

// Freeing a big level's objects walks more memory than the cache holds;
// asking for the next ones a few steps early overlaps their misses.
constexpr std::size_t kAhead = 16;
inline void Prefetch(const void* object) {
    __builtin_prefetch(object, 1);
    __builtin_prefetch(static_cast<const char*>(object) + 64, 1);
}
}  // namespace

World::World()
    : m_scenes(std::make_unique<SceneManager>(*this)),
      m_physics(std::make_unique<Physics>(*this)),
      m_ui(std::make_unique<UIEventSystem>(*this)) {
    m_previous = CurrentSlot();
    CurrentSlot() = this;
    MarkContentsChanged();
}

void World::MarkContentsChanged() {
    static std::atomic<unsigned> next{0};
    m_contentsVersion = ++next;
}

void World::NoteChanged(GameObject& g) {
    if (m_changeReaders.empty()) return;
    if (m_changedAllRead) {
        m_changedAllRead = false;
        for (ChangeReader& r : m_changeReaders) r.next = 0;
        m_changed.clear();
        ++m_changedGeneration;
        m_changedRead = 0;
    }
    if (g.m_changedGeneration == m_changedGeneration && g.m_changedIndex >= m_changedRead) return;
    // Bounded, and reserved once so that a run's frames do not allocate.
    constexpr std::size_t kMaxChanged = 1 << 15;
    if (m_changed.size() >= kMaxChanged) {
        // A reader that lost the list before and has not read since is gone.
        std::erase_if(m_changeReaders, [](const ChangeReader& r) { return r.lost; });
        for (ChangeReader& r : m_changeReaders) r = {r.owner, 0, true};
        m_changed.clear();
        ++m_changedGeneration;
        m_changedRead = 0;
        if (m_changeReaders.empty()) return;
    }
    if (m_changed.capacity() == 0) m_changed.reserve(kMaxChanged);
    g.m_changedGeneration = m_changedGeneration;
    g.m_changedIndex = m_changed.size();
    m_changed.push_back(&g);
}

bool World::TakeChanged(const void* reader, std::span<GameObject* const>& changed) {
    auto it = std::find_if(m_changeReaders.begin(), m_changeReaders.end(),
                           [&](const ChangeReader& r) { return r.owner == reader; });
    if (it == m_changeReaders.end()) {
        m_changeReaders.push_back({reader, m_changed.size(), true});
        it = m_changeReaders.end() - 1;
    }
    bool whole = !it->lost;
    changed = std::span<GameObject* const>(m_changed.data() + it->next, m_changed.size() - it->next);
    it->next = m_changed.size();
    it->lost = false;
    m_changedRead = m_changed.size();
    // When every reader is at the end, the next change starts the list again
    // (not now: the span handed out must stay valid).
    m_changedAllRead = std::all_of(m_changeReaders.begin(), m_changeReaders.end(),
                                   [&](const ChangeReader& r) { return r.next == m_changed.size(); });
    return whole;
}

World::~World() {
    // Tear down without running game hooks: the process or test is ending.
    for (auto& e : m_routines) e.handle.destroy();
    m_routines.clear();
    m_components.items.clear();
    m_update.items.clear();
    m_lateUpdate.items.clear();
    m_unstarted.items.clear();
    m_objectList.clear();
    m_objects.clear();
    m_dying.clear();
    if (CurrentSlot() == this) CurrentSlot() = m_previous;
}

World* World::Current() { return CurrentSlot(); }

GameObject& World::CreateObject(std::string name, GameObject* parent) {
    auto g = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *g;
    ref.m_scene = m_scenes->activeSceneHandle();
    ref.m_slot = static_cast<int>(m_objects.size());
    m_objects.push_back(std::move(g));
    m_objectList.push_back(&ref);
    MarkContentsChanged();
    if (parent) ref.SetParent(parent, false);
    return ref;
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> out;
    for (GameObject* g : m_objectList)
        if (g && !g->parent()) out.push_back(g);
    return out;
}

GameObject* World::Find(std::string_view path) const {
    std::size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (GameObject* g : m_objectList) {
        if (!g || g->parent() || g->name() != head) continue;
        if (slash == std::string_view::npos) return g;
        if (GameObject* f = g->Find(path.substr(slash + 1))) return f;
    }
    return nullptr;
}

void World::DontDestroyOnLoad(GameObject& object) { object.root()->m_scene = kSurvivorScene; }

void World::Destroy(Object* object) {
    if (!object || object->m_destroyPending) return;
    if (typeid(*object) == typeid(GameObject)) {
        auto mark = [](auto& self, GameObject* o) -> void {
            o->m_destroyPending = true;
            for (auto& c : o->m_components) c->m_destroyPending = true;
            for (GameObject* ch : o->m_children) self(self, ch);
        };
        mark(mark, static_cast<GameObject*>(object));
    } else {
        object->m_destroyPending = true;
    }
    m_destroyQueue.push_back(object);
}

void World::DestroyImmediate(GameObject* object) {
    if (object) DestroyNow(object);
}

void World::RegisterComponent(Component& c) {
    MarkContentsChanged();
    m_components.Add(&c, c.m_listSlot);
    if (!c.m_noUpdate) m_update.Add(&c, c.m_updateSlot);
    if (!c.m_noLateUpdate) m_lateUpdate.Add(&c, c.m_lateSlot);
    if (!awakeDeferred() && c.gameObject().activeInHierarchy()) {
        c.m_awoken = true;
        c.Awake();
        if (c.m_enabled && !c.m_destroyPending) {
            c.m_enabledCalled = true;
            c.OnEnable();
        }
        QueueStart(c);
    }
}

void World::UnregisterComponent(Component& c) {
    MarkContentsChanged();
    m_components.Remove(c.m_listSlot);
    m_update.Remove(c.m_updateSlot);
    m_lateUpdate.Remove(c.m_lateSlot);
    m_unstarted.Remove(c.m_unstartedSlot);
}

void World::RunAwake(GameObject& root) {
    if (!root.activeInHierarchy()) return;
    // Awake and OnEnable in tree order, parent first; a hook may add objects,
    // so walk a snapshot of each level.
    std::vector<Component*> comps(root.m_components.size());
    std::transform(root.m_components.begin(), root.m_components.end(), comps.begin(), [](auto& p) { return p.get(); });
    for (Component* c : comps) {
        if (c->m_awoken || c->m_destroyPending) continue;
        c->m_awoken = true;
        c->Awake();
        if (c->m_enabled && !c->m_enabledCalled && c->gameObject().activeInHierarchy()) {
            c->m_enabledCalled = true;
            c->OnEnable();
        }
        QueueStart(*c);
    }
    GameObject::ChildList kids = root.m_children;
    for (GameObject* ch : kids) RunAwake(*ch);
}

void World::NotifyActiveChanged(GameObject& root, bool nowActive) {
    if (awakeDeferred()) return;
    if (nowActive) {
        std::function<void(GameObject&)> enable = [&](GameObject& g) {
            if (!g.m_activeSelf) return;
            for (auto& c : g.m_components) {
                if (!c->m_awoken) {
                    c->m_awoken = true;
                    c->Awake();
                    QueueStart(*c);
                }
                if (c->m_enabled && !c->m_enabledCalled) {
                    c->m_enabledCalled = true;
                    c->OnEnable();
                }
            }
            GameObject::ChildList kids = g.m_children;
            for (GameObject* ch : kids) enable(*ch);
        };
        enable(root);
    } else {
        std::function<void(GameObject&)> disable = [&](GameObject& g) {
            for (auto& c : g.m_components)
                if (c->m_enabledCalled) {
                    c->m_enabledCalled = false;
                    c->OnDisable();
                }
            GameObject::ChildList kids = g.m_children;
            for (GameObject* ch : kids)
                if (ch->m_activeSelf) disable(*ch);
        };
        disable(root);
    }
}

void World::NotifyEnabledChanged(Component& c, bool nowActive) {
    if (awakeDeferred() || !c.m_awoken) return;
    if (nowActive && !c.m_enabledCalled) {
        c.m_enabledCalled = true;
        c.OnEnable();
    } else if (!nowActive && c.m_enabledCalled) {
        c.m_enabledCalled = false;
        c.OnDisable();
    }
}

void World::AddRoutine(Component& owner, Routine::Handle h) {
    h.resume();
    if (h.promise().error) {
        auto err = h.promise().error;
        h.destroy();
        std::rethrow_exception(err);
    }
    if (h.done()) {
        h.destroy();
        return;
    }
    m_routines.push_back({Ref<Component>(owner), &owner, h});
}

void World::StopRoutines(Component& owner) {
    for (auto it = m_routines.begin(); it != m_routines.end();) {
        if (it->ownerRaw == &owner) {
            it->handle.destroy();
            it = m_routines.erase(it);
        } else {
            ++it;
        }
    }
}

void World::PhaseStart() {
    std::vector<Component*> pending;
    pending.swap(m_startBuffer);
    pending.swap(m_unstarted.items);
    m_unstarted.holes = 0;
    for (Component* c : pending)
        if (c) c->m_unstartedSlot = -1;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Component* c = pending[i];
        if (!c || c->m_started) continue;
        if (c->m_destroyPending) continue;
        if (!c->isActiveAndEnabled()) {
            QueueStart(*c);  // starts once it is active and enabled
            continue;
        }
        c->m_started = true;
        c->Start();
    }
    pending.clear();
    pending.swap(m_startBuffer);
}

void World::PhaseRoutines() {
    // Time for these is compared with a small tolerance so that a wait of
    // exactly N frames' worth of seconds ends on that frame.
    constexpr double kSlack = 1e-9;
    std::vector<Routine::Handle> due;
    due.swap(m_dueRoutines);
    due.clear();
    for (auto& e : m_routines) {
        auto& p = e.handle.promise();
        bool ready = p.nextFrame ? m_time.frameCount > static_cast<long long>(p.wakeTime)
                                 : (p.realTime ? m_time.unscaledTime + kSlack >= p.wakeTime
                                               : m_time.time + kSlack >= p.wakeTime);
        if (ready && e.owner && !e.ownerRaw->m_destroyPending) due.push_back(e.handle);
    }
    for (Routine::Handle h : due) {
        auto it = std::find_if(m_routines.begin(), m_routines.end(), [&](auto& e) { return e.handle == h; });
        if (it == m_routines.end()) continue;  // stopped by an earlier routine
        if (it->ownerRaw->m_destroyPending) continue;
        h.promise().nextFrame = false;
        h.resume();
        auto err = h.promise().error;
        if (h.done() || err) {
            it = std::find_if(m_routines.begin(), m_routines.end(), [&](auto& e) { return e.handle == h; });
            if (it != m_routines.end()) m_routines.erase(it);
            h.destroy();
            if (err) std::rethrow_exception(err);
        }
    }
    due.swap(m_dueRoutines);
}

int World::Frame(double now, const MusicReading* music, long long stepLimit) {
    int due = m_clock.Advance(now, m_time.time, m_time.timeScale, music);
    const long long first = m_time.frameCount + 1;
    m_input.StampTimes([&](double t) { return first - 1 + m_clock.StepOf(t); });
    int run = 0;
    for (; run < due; ++run) {
        if (m_quitRequested || (stepLimit >= 0 && m_time.frameCount >= stepLimit)) break;
        Step(StepClock::kStep);
    }
    m_renderAlpha = static_cast<float>(m_clock.alpha());
    Render();
    return run;
}

void World::Render() {
    if (onRender) onRender(*this);
    if (onPhase) onPhase("render");
}

Vec2 World::CanvasToWindow(Vec2 canvasPos) const {
    Vec2 win = m_input.windowSize();
    if (Canvas* c = FindObjectOfType<Canvas>()) return c->CanvasToWindow(canvasPos, win);
    return Canvas().CanvasToWindow(canvasPos, win);
}

Vec2 World::WindowToCanvas(Vec2 windowPos) const {
    Vec2 win = m_input.windowSize();
    if (Canvas* c = FindObjectOfType<Canvas>()) return c->WindowToCanvas(windowPos, win);
    return Canvas().WindowToCanvas(windowPos, win);
}

void World::Step(double unscaledDt) {
    auto phase = [&](const char* name) {
        if (onPhase) onPhase(name);
    };
    m_inStep = true;
    m_time.unscaledDeltaTime = static_cast<float>(unscaledDt);
    m_time.deltaTime = static_cast<float>(unscaledDt * m_time.timeScale);
    m_time.time += unscaledDt * m_time.timeScale;
    m_time.unscaledTime += unscaledDt;
    phase("time");

    m_input.TakeDue(m_time.frameCount + 1, m_stepEvents);
    for (InputEvent& e : m_stepEvents) {
        if (!e.window && e.canvas) e.window = CanvasToWindow(*e.canvas);
        m_input.Apply(e);
    }
    if (onInput && !m_stepEvents.empty()) onInput(*this, m_stepEvents);
    m_ui->ProcessInput();
    phase("input");

    PhaseStart();
    phase("start");

    m_physics->Step();
    phase("physics");

    // A component the update adds waits for the next frame, as does one the
    // start phase skipped.
    auto compact = [](SlotList<Component>& list, int Component::*slot) {
        list.Compact([slot](Component& c) -> int& { return c.*slot; });
    };
    std::vector<Component*> snapshot;
    snapshot.swap(m_stepSnapshot);
    compact(m_update, &Component::m_updateSlot);
    snapshot.assign(m_update.items.begin(), m_update.items.end());
    for (Component* c : snapshot)
        if (c->m_started && !c->m_destroyPending && c->isActiveAndEnabled()) {
            c->Update();
            if (c->m_noUpdate) m_update.Remove(c->m_updateSlot);
        }
    phase("update");

    PhaseRoutines();
    phase("routines");

    compact(m_lateUpdate, &Component::m_lateSlot);
    snapshot.assign(m_lateUpdate.items.begin(), m_lateUpdate.items.end());
    for (Component* c : snapshot)
        if (c->m_started && !c->m_destroyPending && c->isActiveAndEnabled()) {
            c->LateUpdate();
            if (c->m_noLateUpdate) m_lateUpdate.Remove(c->m_lateSlot);
        }
    snapshot.clear();
    snapshot.swap(m_stepSnapshot);
    phase("lateupdate");

    FlushDestroyed();
    m_scenes->ActivatePending();
    FlushDestroyed();
    phase("end");

    ++m_time.frameCount;
    m_inStep = false;
}

void World::DetachComponent(Component* c) {
    if (c->m_enabledCalled) {
        c->m_enabledCalled = false;
        c->OnDisable();
    }
    if (c->m_awoken) c->OnDestroy();
    StopRoutines(*c);
    UnregisterComponent(*c);
}

void World::DestroyNow(GameObject* g) {
    DestroyTree(g, nullptr);
    // Inside a flush, queued objects still point into what is dying; the
    // flush frees it all at its end.
    if (m_flushing == 0) FreeDestroyed();
}

// Children first so that a parent's OnDestroy still sees its own state. A
// child of a dying parent is not taken out of the parent's list one by one
// (that is quadratic in the number of children); the parent drops its dead
// children at once, and memory is freed when the whole destruction is over,
// so no list ever holds a dangling pointer meanwhile.
void World::DestroyTree(GameObject* g, GameObject* dyingParent) {
    if (!g->lifeline().alive() || g->m_slot < 0) return;
    if (!g->m_children.empty()) {
        // The children as they stand now (a hook may change the list), kept
        // on one stack shared by the whole walk instead of a copy per parent.
        const std::size_t from = m_treeStack.size();
        m_treeStack.insert(m_treeStack.end(), g->m_children.begin(), g->m_children.end());
        const std::size_t to = m_treeStack.size();
        for (std::size_t i = from; i < to; ++i) DestroyTree(m_treeStack[i], g);
        m_treeStack.resize(from);
        std::erase_if(g->m_children, [](GameObject* ch) { return ch->m_slot < 0; });
    }
    for (auto& c : g->m_components) DetachComponent(c.get());
    for (auto& c : g->m_components) {
        c->EndLife();
        m_dying.push_back(std::move(c));
    }
    // The lists' memory goes now, while it is in the cache, rather than in
    // the freeing walk.
    GameObject::ComponentList().swap(g->m_components);
    if (g->m_children.empty()) GameObject::ChildList().swap(g->m_children);
    if (g->m_parent) {
        if (g->m_parent != dyingParent) {
            auto& sib = g->m_parent->m_children;
            sib.erase(std::remove(sib.begin(), sib.end(), g), sib.end());
        }
        g->m_parent = nullptr;
        g->RefreshActiveInHierarchy();
    }
    // References read empty from here on, as they will once it is freed.
    g->EndLife();
    // It stays owned by m_objects (its entry in m_objectList reads null)
    // until FreeDestroyed.
    m_objectList[static_cast<std::size_t>(g->m_slot)] = nullptr;
    g->m_slot = -1;
    MarkContentsChanged();
    ++m_objectHoles;
}

void World::FreeDestroyed() {
    // Components before their objects, so that none outlives its object.
    m_dying.clear();
    auto compact = [](SlotList<Component>& list, int Component::*slot) {
        list.Compact([slot](Component& c) -> int& { return c.*slot; });
    };
    compact(m_components, &Component::m_listSlot);
    if (m_objectHoles == 0) return;
    // The dead are freed by the walk that closes their holes.
    std::size_t n = 0;
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        if (i + kAhead < m_objects.size() && !m_objectList[i + kAhead]) Prefetch(m_objects[i + kAhead].get());
        if (!m_objectList[i]) {
            m_objects[i].reset();
            continue;
        }
        if (n != i) m_objects[n] = std::move(m_objects[i]);
        m_objects[n]->m_slot = static_cast<int>(n);
        m_objectList[n] = m_objects[n].get();
        ++n;
    }
    m_objects.resize(n);
    m_objectList.resize(n);
    m_objectHoles = 0;
}

void World::FlushDestroyed() {
    if (m_destroyQueue.empty()) return;
    ++m_flushing;
    std::vector<Object*> queue;
    while (!m_destroyQueue.empty()) {
        queue.swap(m_destroyQueue);
        // Nothing is freed before the flush ends, so every queued pointer
        // holds; one already gone with an ancestor reads dead.
        for (Object* o : queue) {
            if (!o->lifeline().alive()) continue;
            if (typeid(*o) == typeid(GameObject)) {
                DestroyTree(static_cast<GameObject*>(o), nullptr);
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                GameObject& owner = c->gameObject();
                DetachComponent(c);
                o->EndLife();
                auto& list = owner.m_components;
                auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
                if (it != list.end()) {
                    m_dying.push_back(std::move(*it));
                    list.erase(it);
                }
            }
        }
        queue.clear();
    }
    --m_flushing;
    FreeDestroyed();
}

void World::DestroySceneObjects(int sceneHandle) {
    // Marked as found, without a list of roots first: a root's tree mostly
    // follows it in the list, so the walk then finds it cached instead of
    // reading a big level from memory twice. Marking changes no list.
    for (GameObject* g : m_objectList)
        if (g && !g->parent() && g->m_scene == sceneHandle) Destroy(g);
    FlushDestroyed();
}

// --- Component

void Component::Update() { m_noUpdate = true; }
void Component::LateUpdate() { m_noLateUpdate = true; }

void Component::SetEnabled(bool e) {
    if (m_enabled == e) return;
    m_enabled = e;
    if (m_gameObject) m_gameObject->world().MarkContentsChanged();
    if (m_gameObject && m_gameObject->activeInHierarchy()) m_gameObject->world().NotifyEnabledChanged(*this, e);
}

void Component::StartCoroutine(Routine routine) {
    auto h = routine.Release();
    if (!h) return;
    gameObject().world().AddRoutine(*this, h);
}

void Component::StopAllCoroutines() { gameObject().world().StopRoutines(*this); }

// --- awaiters

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().realTime = false;
    h.promise().nextFrame = false;
    h.promise().wakeTime = World::Current()->time().time + seconds;
}
void WaitRealSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().realTime = true;
    h.promise().nextFrame = false;
    h.promise().wakeTime = World::Current()->time().unscaledTime + seconds;
}
void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().nextFrame = true;
    h.promise().wakeTime = static_cast<double>(World::Current()->time().frameCount);
}

// --- static readers

namespace Time {
float deltaTime() { return World::Current()->time().deltaTime; }
float unscaledDeltaTime() { return World::Current()->time().unscaledDeltaTime; }
double time() { return World::Current()->time().time; }
float timeScale() { return World::Current()->time().timeScale; }
void SetTimeScale(float s) { World::Current()->time().timeScale = s; }
long long frameCount() { return World::Current()->time().frameCount; }
}  // namespace Time

namespace Engine {
World& world() {
    World* w = World::Current();
    if (!w) throw std::logic_error("no world is running");
    return *w;
}
Input& input() { return world().input(); }
}  // namespace Engine
