#pragma once

#include "platform/data/datasets/fieldtype.h"

#include <initializer_list>

class QAction;
class QString;
class QToolBar;
class QWidget;

namespace qv::data {
class DataSet;
}

// Parts that the editing windows of the shell build alike.
namespace ShellFormParts {

// A persistent field of a data set: name, type, size, label (translated in the given context) and
// whether it is required; auto-increment keys are read-only.
struct FieldDef {
    const char *name;
    qv::data::FieldType type;
    int size;
    const char *label;
    bool required;
};
void AddFields(qv::data::DataSet *dataSet, const char *context, std::initializer_list<FieldDef> defs);

// The main window's data commands on a toolbar: refresh, save, preview, print; insert, delete, post,
// cancel; auto-search, find; each group followed by a separator. Nothing without a main window.
void AddEditCommands(QToolBar *bar);

// The toolbar "Сервис" of an editing window: the edit commands, then "Настройка...", which lets the
// user hide buttons, kept under layoutKey. customize receives that action.
QToolBar *EditToolBar(QWidget *parent, QAction **customize, const QString &layoutKey);

} // namespace ShellFormParts
