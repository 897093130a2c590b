// Levels made from the player's own songs, as the screens see them. The level
// generator implements it and the game installs it at start-up; without it
// the level select has no "Your music" list.
#pragma once

#include <memory>
#include <string>
#include <vector>

class ISongLevels {
public:
    struct Song {
        std::string file;
        std::string title;
    };
    // How dense a song's level is; each makes its own level and records.
    enum class Difficulty { Easy, Normal, Hard };

    // Making one song's level, on a worker thread.
    class Job {
    public:
        virtual ~Job() = default;
        virtual double Progress() const = 0;  // 0..1
        virtual bool Done() const = 0;
        // Blocks until done (fixed-step runs, where every step must see the same).
        virtual void Wait() = 0;
        // Once done: why there is nothing to play, or empty.
        virtual std::string Error() const = 0;
        // Once done without error: the scene to load; its clip is reachable.
        virtual std::string SceneName() const = 0;
    };

    virtual ~ISongLevels() = default;
    // The songs folder's songs by title, then songs named on the command line.
    virtual std::vector<Song> List() = 0;
    // Where players put their songs, for the hint on an empty list.
    virtual std::string Folder() const = 0;
    virtual std::unique_ptr<Job> Make(const std::string& file, Difficulty difficulty) = 0;
    // The scene a song's level has once made (what its records are kept
    // under), or empty when the song cannot be read.
    virtual std::string SceneNameOf(const std::string& file, Difficulty difficulty) = 0;

    // The player's choice in the level select, kept with the preferences.
    static Difficulty Chosen();
    static void Choose(Difficulty difficulty);

    // A song given on the command line, played at start-up instead of the
    // current level; taken once.
    virtual std::string TakeStartSong() = 0;

    static ISongLevels* Installed() { return s_installed; }
    static void Install(ISongLevels* songs) { s_installed = songs; }
    // Scenes of song levels live under this prefix.
    static constexpr const char* kScenePrefix = "Songs/";
    static bool IsSongScene(const std::string& scene) { return scene.rfind(kScenePrefix, 0) == 0; }

private:
    static inline ISongLevels* s_installed = nullptr;
};
