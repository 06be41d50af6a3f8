#pragma once

class TImageList;

// The pictures the metadata windows show: the main window's image list while it exists, else a list of
// the built-in pictures alone (windows made without a main window, as in tests).
const TImageList &MetadataImages();
