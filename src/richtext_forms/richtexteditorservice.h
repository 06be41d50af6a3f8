#pragma once

// The content editor in the running program: fills the shell's rich-text services (loading a style
// from stored rich text and the content editor) and gives the editor's side bar its picture. Called at
// start-up.
void RegisterRichTextEditorService();
