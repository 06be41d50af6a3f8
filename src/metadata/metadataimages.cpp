/*
 * Returns the main window's image list, or else a static 16×16 list that is filled with the
 * built-in pictures while it is empty.
 */
#include "metadata/metadataimages.h"

#include "shell/builtinimages.h"
#include "shell/timagelist.h"
#include "shell/tmainform.h"

const TImageList &MetadataImages()
{
    if (MainForm && MainForm->Images)
        return *MainForm->Images;
    static TImageList images(16, 16);
    if (images.Count() == 0)
        AddBuiltInImages(images);
    return images;
}
