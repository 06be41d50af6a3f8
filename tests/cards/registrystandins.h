/*
 * Declares one Qt class for each component class name, each with its own Q_OBJECT so that its
 * meta-object reports that name and not a base's. Each named class derives from one of five
 * StandIn bases, which sit over TTestTextControl, TTestDerivedControl, TTestScript or TTestButton;
 * which base it uses sets its kind. Single-link names go under StandInSingleLink, whose IsMultiple
 * class info reads False, and multi-link names go under StandInMultipleLinks, which declares none.
 * Every constructor only passes the owner on to its base. TZRTextControlDescendant, a subclass of
 * a listed name, ends the list.
 */
#pragma once

// Stand-ins named as the card component classes of the registration table: one class per name, each
// over the smallest concrete base of its kind. Only their names and kinds matter to the registry.

#include "cardstandins.h"

namespace standin {

// Base for the plain attribute names; apart from its own meta-object, all of its behaviour comes
// from TTestTextControl.
class StandInAttribute : public TTestTextControl {
    Q_OBJECT
public:
    explicit StandInAttribute(qv::Component *owner) : TTestTextControl(owner) {}
};

// QMetaObject::indexOfClassInfo also searches superclasses, so TZRDerivedComboControl,
// TZRDerivedTextControl, TZRStandardDerivedControl and TZRLookupCombo all find IsMultiple set to
// False through this class.
class StandInSingleLink : public TTestDerivedControl {
    Q_OBJECT
    Q_CLASSINFO("IsMultiple", "False")
public:
    explicit StandInSingleLink(qv::Component *owner) : TTestDerivedControl(owner) {}
};

// Same base as StandInSingleLink but with no IsMultiple entry of its own; the grid, file, query,
// metadata and lookup-grid names derive from it.
class StandInMultipleLinks : public TTestDerivedControl {
    Q_OBJECT
public:
    explicit StandInMultipleLinks(qv::Component *owner) : TTestDerivedControl(owner) {}
};

// Base for the script kind; TZRPascalScript is its only subclass here.
class StandInScript : public TTestScript {
    Q_OBJECT
public:
    explicit StandInScript(qv::Component *owner) : TTestScript(owner) {}
};

// Base for the button kind, used by TZRSpeedButton, TZRSimpleButton and TZRBitButton.
class StandInButton : public TTestButton {
    Q_OBJECT
public:
    explicit StandInButton(qv::Component *owner) : TTestButton(owner) {}
};

// The Q_OBJECT in each named class is what makes metaObject()->className() give this name; without
// it the name of the nearest base with Q_OBJECT would come back.
class TZRSimpleGraphicControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRSimpleGraphicControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRMRUControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRMRUControl(qv::Component *owner) : StandInAttribute(owner) {}
};

// Its kind is single link, through StandInSingleLink, so its class info reports IsMultiple as
// False.
class TZRDerivedComboControl : public StandInSingleLink {
    Q_OBJECT
public:
    explicit TZRDerivedComboControl(qv::Component *owner) : StandInSingleLink(owner) {}
};

// Its kind is script, through StandInScript.
class TZRPascalScript : public StandInScript {
    Q_OBJECT
public:
    explicit TZRPascalScript(qv::Component *owner) : StandInScript(owner) {}
};

class TZRDerivedTextControl : public StandInSingleLink {
    Q_OBJECT
public:
    explicit TZRDerivedTextControl(qv::Component *owner) : StandInSingleLink(owner) {}
};

// Its kind is multiple links, like TZRDerivedFileControl, with no IsMultiple entry added by
// StandInMultipleLinks.
class TZRDerivedGridControl : public StandInMultipleLinks {
    Q_OBJECT
public:
    explicit TZRDerivedGridControl(qv::Component *owner) : StandInMultipleLinks(owner) {}
};

class TZRDerivedFileControl : public StandInMultipleLinks {
    Q_OBJECT
public:
    explicit TZRDerivedFileControl(qv::Component *owner) : StandInMultipleLinks(owner) {}
};

// The numeric, calculated, memo, blob, date, time and bool names that follow are all of the
// attribute kind, over StandInAttribute.
class TZRNumControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRNumControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRCalcControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRCalcControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRHugeMemoControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRHugeMemoControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRBlobControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRBlobControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRDateControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRDateControl(qv::Component *owner) : StandInAttribute(owner) {}
};

// A class separate from TZRDateControl, but with the same base, so only its name tells them apart.
class TZRDateTimeControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRDateTimeControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRBoolControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRBoolControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRTextControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRTextControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRMemoControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRMemoControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRColorControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRColorControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRHyperLinkControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRHyperLinkControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRLabelControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRLabelControl(qv::Component *owner) : StandInAttribute(owner) {}
};

// The RV and Syn names from here on differ only by name; each one is an attribute through
// StandInAttribute.
class TZRRVXMLControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRRVXMLControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRRVStyleControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRRVStyleControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRXMLSynControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRXMLSynControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRSQLSynControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRSQLSynControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRHTMLSynControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRHTMLSynControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRCSSSynControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRCSSSynControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRPerlSynControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRPerlSynControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRPHPSynControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRPHPSynControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRJScriptSynControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRJScriptSynControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRVBScriptSynControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRVBScriptSynControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRVBSynControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRVBSynControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRJavaSynControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRJavaSynControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRCPPSynControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRCPPSynControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRPasSynControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRPasSynControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRPythonSynControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRPythonSynControl(qv::Component *owner) : StandInAttribute(owner) {}
};

// The Flash, OLE, image-map and remote-data names are attributes too, just like the text controls.
class TZRFlashControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRFlashControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZROLEControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZROLEControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRImageMapControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRImageMapControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRRemoteDataControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRRemoteDataControl(qv::Component *owner) : StandInAttribute(owner) {}
};

// Namespace standin keeps this class apart from the TZRDerivedQueryControl declared in
// cards/related/tzrderivedquerycontrol.h; moc records its class name with the standin:: prefix.
class TZRDerivedQueryControl : public StandInMultipleLinks {
    Q_OBJECT
public:
    explicit TZRDerivedQueryControl(qv::Component *owner) : StandInMultipleLinks(owner) {}
};

// Button kind, like TZRSimpleButton and TZRBitButton below it.
class TZRSpeedButton : public StandInButton {
    Q_OBJECT
public:
    explicit TZRSpeedButton(qv::Component *owner) : StandInButton(owner) {}
};

class TZRSimpleButton : public StandInButton {
    Q_OBJECT
public:
    explicit TZRSimpleButton(qv::Component *owner) : StandInButton(owner) {}
};

class TZRBitButton : public StandInButton {
    Q_OBJECT
public:
    explicit TZRBitButton(qv::Component *owner) : StandInButton(owner) {}
};

class TZRStandardTextControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRStandardTextControl(qv::Component *owner) : StandInAttribute(owner) {}
};

// Attribute kind, like TZRStandardTextControl, while TZRStandardDerivedControl below is single
// link.
class TZRStandardDateControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRStandardDateControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRStandardDerivedControl : public StandInSingleLink {
    Q_OBJECT
public:
    explicit TZRStandardDerivedControl(qv::Component *owner) : StandInSingleLink(owner) {}
};

// Multiple links, through StandInMultipleLinks.
class TZRDerivedMetadataControl : public StandInMultipleLinks {
    Q_OBJECT
public:
    explicit TZRDerivedMetadataControl(qv::Component *owner) : StandInMultipleLinks(owner) {}
};

// The DB names from here to TZRDBVocComboControl are all of the attribute kind.
class TZRDBTextControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRDBTextControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRDBDateControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRDBDateControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRDBTimeControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRDBTimeControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRDBVocControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRDBVocControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRDBMemoControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRDBMemoControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRDBCheckBox : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRDBCheckBox(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRDBComboControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRDBComboControl(qv::Component *owner) : StandInAttribute(owner) {}
};

class TZRDBVocComboControl : public StandInAttribute {
    Q_OBJECT
public:
    explicit TZRDBVocComboControl(qv::Component *owner) : StandInAttribute(owner) {}
};

// The lookup pair is split: the grid takes multiple links here, and TZRLookupCombo below takes
// single link.
class TZRLookupGrid : public StandInMultipleLinks {
    Q_OBJECT
public:
    explicit TZRLookupGrid(qv::Component *owner) : StandInMultipleLinks(owner) {}
};

class TZRLookupCombo : public StandInSingleLink {
    Q_OBJECT
public:
    explicit TZRLookupCombo(qv::Component *owner) : StandInSingleLink(owner) {}
};

// A descendant of a registered class that is not registered itself.
class TZRTextControlDescendant : public TZRTextControl {
    Q_OBJECT
public:
    // Its own Q_OBJECT gives it the class name TZRTextControlDescendant, and its meta-object's
    // superclass is TZRTextControl, so the base's name can still be reached by walking up from it.
    explicit TZRTextControlDescendant(qv::Component *owner) : TZRTextControl(owner) {}
};

} // namespace standin
