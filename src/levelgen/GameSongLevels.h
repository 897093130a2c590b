// The song levels the game offers: the player's songs folder plus songs named
// on the command line, their levels made by SongLevelJob and reached through
// two resource mounts ("Scenes/Songs/" for the levels, "Song/" for the clip
// of the song being played).
#pragma once

#include "levelgen/SongLibrary.h"
#include "screens/SongLevels.h"

class GameSongLevels : public ISongLevels {
public:
    explicit GameSongLevels(std::filesystem::path folder = SongLibrary::DefaultFolder());
    // A song to offer (and play at start-up) besides the folder's.
    void AddStartSong(const std::filesystem::path& file);

    std::vector<Song> List() override;
    std::string Folder() const override { return m_library.Folder().string(); }
    std::unique_ptr<Job> Make(const std::string& file, Difficulty difficulty) override;
    std::string SceneNameOf(const std::string& file, Difficulty difficulty) override;
    std::string TakeStartSong() override;

private:
    SongLibrary m_library;
    std::vector<std::filesystem::path> m_extra;
    std::string m_startSong;
};
