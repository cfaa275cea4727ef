#pragma once
// Keeps the import choices of the buttons and menus while a drop or the browser imports.
#include "BrakmorEditor.h"

class ImportChoiceScope {
public:
    ImportChoiceScope(BrakmorEditor& e, int32_t target, bool withParams)
        : editor(e), savedTarget(e.importTarget), savedWithParams(e.importWithParams)
    {
        editor.importTarget = target;
        editor.importWithParams = withParams;
    }
    ~ImportChoiceScope()
    {
        editor.importTarget = savedTarget;
        editor.importWithParams = savedWithParams;
    }
    ImportChoiceScope(const ImportChoiceScope&) = delete;
    ImportChoiceScope& operator=(const ImportChoiceScope&) = delete;

private:
    BrakmorEditor& editor;
    int32_t savedTarget;
    bool savedWithParams;
};
