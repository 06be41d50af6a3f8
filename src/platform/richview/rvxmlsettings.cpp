#include "platform/richview/rvxmlsettings.h"

void RVXMLDocumentSettings(RvXmlSettings &settings, RvStyleLoadMode styleLoadMode)
{
    settings.RootElement = QStringLiteral("rvxml");
    settings.DocumentElement = QStringLiteral("document");
    settings.Encoding = QStringLiteral("windows-1251");
    settings.SaveStyles = false;
    settings.SaveSelectionStyles = true;
    settings.SaveStyleNames = true;
    settings.UseStyleNames = true;
    settings.SaveBackground = false;
    settings.SavePrint = false;
    settings.SaveImgToFiles = false;
    settings.SaveSelectionBackground = false;
    settings.SaveSelectionPrint = false;
    settings.SaveSelectionImgToFiles = false;
    settings.LoadBackground = false;
    settings.LoadPrint = false;
    settings.InsertBackground = false;
    settings.InsertPrint = false;
    settings.LoadTagMode = true;
    settings.WantTabs = false;
    settings.StyleLoadMode = styleLoadMode;
    settings.Defaults.DefaultBreakColor = QColor();
    settings.Defaults.DefaultBreakWidth = 1;
    settings.Defaults.DefaultParaNo = 0;
    settings.Defaults.DefaultStyleNo = 0;
    settings.Defaults.DefaultVAlign = RvVAlign::Baseline;
}
