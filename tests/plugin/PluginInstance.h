#pragma once
// One plug-in instance as a host makes it, for tests of the editor over the real processor
// and controller.
#include "Brakmor.h"
#include "BrakmorController.h"
#include "BrakmorEditor.h"
#include "MessageTestHost.h"
#include "VSTGUIEditorInterface.h"
#include "Vst3ControllerLink.h"

#include <gtest/gtest.h>

#include <memory>

namespace msgtest {

struct NoGestures : VSTGUI::VSTGUIEditorInterface {
    void beginEdit(int32_t) override {}
    void endEdit(int32_t) override {}
};

// One plug-in instance as a host makes it: processor and controller connected, and the
// editor open on the headless frame.
struct Instance {
    Instance(TestHostApplication* host)
    {
        processor = owned(new Brakmor);
        controller = owned(new BrakmorController);
        EXPECT_EQ(processor->initialize(host->unknownCast()), kResultOk);
        EXPECT_EQ(controller->initialize(host->unknownCast()), kResultOk);
        handler = owned(new RecordingHandler);
        controller->setComponentHandler(handler);
        EXPECT_EQ(processor->connect(controller), kResultOk);
        EXPECT_EQ(controller->connect(processor), kResultOk);
        auto owned = std::make_unique<Vst3ControllerLink>(controller.get());
        link = owned.get();
        editor = std::make_unique<BrakmorEditor>(std::move(owned));
        EXPECT_TRUE(editor->open(nullptr, VSTGUI::PlatformType::kDefaultNative, &gestures));
    }
    ~Instance()
    {
        editor.reset();
        processor->disconnect(controller);
        controller->disconnect(processor);
        controller->terminate();
        processor->terminate();
    }
    BrakmorSynth& engine() { return processor->getEngine(); }
    VSTGUI::CControl* control(int32_t id) { return editor->control(id); }

    IPtr<Brakmor> processor;
    IPtr<BrakmorController> controller;
    IPtr<RecordingHandler> handler;
    Vst3ControllerLink* link = nullptr;
    NoGestures gestures;
    std::unique_ptr<BrakmorEditor> editor;
};

} // namespace msgtest
