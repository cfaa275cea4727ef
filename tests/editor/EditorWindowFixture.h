#pragma once
// The editor in a real window on a private X server, over a recording link, with a pattern
// folder of its own.
#include "EditorFixture.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "X11Fixture.h"

#include <functional>
#include <memory>
#include <optional>

namespace brakmor::test {

class EditorWindowFixture : public X11Fixture {
protected:
    // Opens the editor in a fresh window and waits until it has drawn; prepare may set the
    // link's values before the editor reads them.
    void openEditor(const std::function<void(RecordingLink&)>& prepare = {})
    {
        dataHome.emplace("XDG_DATA_HOME", folder.path().c_str());
        auto owned = std::make_unique<RecordingLink>();
        link = owned.get();
        if (prepare)
            prepare(*link);
        editor = std::make_unique<BrakmorEditor>(std::move(owned));
        forwarder.link = link;
        parent = client->makeWindow(0, 0, BrakmorEditor::kWidth, BrakmorEditor::kHeight);
        ASSERT_TRUE(editor->open(reinterpret_cast<void*>(parent), VSTGUI::PlatformType::kX11EmbedWindowID, &forwarder));
        ASSERT_TRUE(runUntil([&] { return client->children(parent).size() == 1; }));
        window = client->children(parent)[0];
        // The editor has drawn once its background is there.
        ASSERT_TRUE(runUntil([&] { return client->grab(window).at(905, 605).red > 150; }, 5000));
        runFor(200);
    }
    void TearDown() override
    {
        editor.reset();
        dataHome.reset();
        X11Fixture::TearDown();
    }
    EditorParts parts() const { return EditorParts(*editor); }
    // Moves the pointer to a point of the editor's window.
    void moveTo(int x, int y)
    {
        int ox = 0, oy = 0;
        client->origin(window, ox, oy);
        client->moveTo(ox + x, oy + y);
    }

    TempFolder folder;
    std::optional<ScopedEnv> dataHome;
    RecordingLink* link = nullptr;
    GestureForwarder forwarder;
    std::unique_ptr<BrakmorEditor> editor;
    XID parent = 0;
    XID window = 0;
};

} // namespace brakmor::test
