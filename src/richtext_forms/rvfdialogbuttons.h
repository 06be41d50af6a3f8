#pragma once

class QBoxLayout;
class QDialog;
class QPushButton;

// Adds the "OK" (default, accepts) and "Отмена" (rejects) buttons of a panel dialog at the end of its
// layout.
void AddRvfDialogButtons(QDialog *dialog, QBoxLayout *layout, QPushButton *&ok, QPushButton *&cancel);
