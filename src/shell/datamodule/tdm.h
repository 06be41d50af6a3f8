#pragma once

#include "platform/com/hresult.h"
#include "qel_common/data/basetype.h"
#include "shell/datamodule/tinstanceexchange.h"
#include "shell/datamodule/tidrec.h"
#include "shell/ui/timagelist.h"
#include "shell/datamodule/tmodifyinfo.h"
#include "shell/datamodule/ttypecardinfo.h"

#include <QChar>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class IInstanceFrame;
class IInstanceSaveListener;
class QIODevice;
class QWidget;
class TBaseAttrib;
class TBaseTypeExchange;
class TCardInfoCache;
class TDerivedAttrib;
class TLockService;
class TMetadataLookups;
class TPageTemplateCopy;
class TDebugLog;
class TQELADOQuery;

namespace qv::data {
class Connection;
class DataSet;
class DataSource;
class Query;
class StoredProc;
} // namespace qv::data

// The data module: the shared read-only queries and stored-procedure calls that many windows need, and
// the services built on them (settings, menu parameters, the 32 x 32 icon list, syntax tags of code
// editors, instance-save listeners, rich-text storage, base-type groups, the base-type exchange with the
// controller, the debug switch and log). It owns no connection: every data set works on the main
// window's connection, so it works only while that is connected. One instance, dm, lives from right
// after the main window until the program ends.
//
// Caches (the lookup data sets left open, the converter settings, the icon list and those that other
// services register with AddCache) are dropped when the connection opens on another server, database or
// user than before.
class Tdm : public QObject {
    Q_OBJECT
public:
    explicit Tdm(qv::data::Connection &connection, QObject *parent = nullptr);
    ~Tdm() override;
    Tdm(const Tdm &) = delete;
    Tdm &operator=(const Tdm &) = delete;

    qv::data::Connection &Connection() const { return m_connection; }

    // One line per picture of LImages: "<picture index>=<icon id>".
    QStringList IconIds;
    // Decimal ids of the instances this client has checked out.
    QStringList OpenInstances;
    QList<IInstanceSaveListener *> SaveListeners;
    // The cached converter settings; none until GetConverterSettings first runs.
    std::unique_ptr<QStringList> ConverterSettings;
    // The debug log; none until the first line is logged.
    std::unique_ptr<TDebugLog> DebugLog;
    // The icons of the database's icon library as 32 x 32 pictures.
    TImageList LImages{32, 32};

    // Data sets that other windows read directly.
    qv::data::Query *stat;
    qv::data::Query *spStatusCor;
    qv::data::Query *spLinks;
    TQELADOQuery *spQueue;
    qv::data::DataSource *dsQueue;
    TQELADOQuery *spSched;
    qv::data::Query *InstInSched;
    qv::data::StoredProc *spInstSched;
    qv::data::Query *spRVFBase;
    qv::data::Query *spRVFDer;
    qv::data::Query *spRVFDisplay;
    qv::data::Query *spSetting;
    qv::data::Query *spConverter;
    qv::data::Query *spMenuParam;
    qv::data::Query *spTag;
    qv::data::Query *spIcons;
    qv::data::StoredProc *spBaseGroup;
    qv::data::StoredProc *spSaveRVText;
    // The binary values of chosen instances that have a file name (SaveInstanceFiles sets its last line).
    qv::data::Query *spMDInFile;
    // The base attributes of a type that carry a property (parameters IdBaseType and Alias): the paste
    // finds the rich-text and image-map values whose pictures it remaps through it.
    qv::data::Query *spAttrByProp;

    // Asks for a folder under the title and returns it, empty when the user cancels (the folder dialog by
    // default; tests put in another).
    std::function<QString(const QString &Title)> ChooseFolder;

    // The program's command line (the process's own by default); IsDebugMode reads it.
    std::function<QStringList()> CommandLine;

    // True when the first command-line argument, upper-cased, is "DEBUG"; read anew at every call.
    bool IsDebugMode() const;
    // The folder of the debug files: the program's folder when it can be written to, else the user's
    // data folder of the program (created when needed). The debug files there are made readable and
    // writable by their owner only.
    static QString DebugFolder();
    // Appends a line to the debug log and writes the log to "<program name>.log" in DebugFolder();
    // nothing outside debug mode. A failure to write the file is raised.
    void WriteDebugLog(const QString &Name, const QString &Message);

    // The value of the setting ParamName of the component "Publisher"; empty when there is none.
    QString GetPublisherSetting(const QString &ParamName);
    // The rich-text converter settings as ini-like lines, read once per connection (see the .cpp); the
    // caller reads the list and does not keep it past a change of connection.
    const QStringList &GetConverterSettings();
    // The value of the menu parameter; empty for 0 (without asking the database) and for an unknown id.
    QString GetMenuParamValue(int IdMenuParam);

    // Rebuilds LImages and IconIds from the icon library. A failure to read the library is shown in the
    // error box; a picture that cannot be read is left out.
    void LoadIconImages();
    // Adds the stored completion templates of its class to every code editor inside control (the control
    // itself included; editors inside editors are not visited).
    void LoadSyntaxTags(QWidget *Control);

    void AddSaveListener(IInstanceSaveListener *Listener);
    void RemoveSaveListener(IInstanceSaveListener *Listener);
    // Tells every registered listener, in registration order.
    void NotifyInstanceSaved(int IdInstance);

    // Stores the rich text of one attribute through st_MD_DStoreRvf; in debug mode the text is also
    // written to "rv_xml.xml" in DebugFolder().
    void SaveRVText(int IdInstance, const QString &BaseAttribAlias, const QString &RvfText);
    // Inserts (0), renames (1) or deletes (2) a base-type group; returns the group id the procedure
    // hands back (a conversion error when it hands back none).
    int ModifyBaseTypeGroup(int IdGroup, const QString &Name, int Action);

    // The base-type exchange with the controller (each call creates, binds and releases its object).
    void GetBaseTypeXML(int IdBaseType, QString &XML);
    int ApplyBaseTypeXML(const QString &XML);
    void ExecBaseTypeAction(int IdBaseType, int Action, int IdBaseTypeGroup);
    void CheckTypeControlError(qv::com::HRESULT Code);
    TBaseTypeExchange &TypeControl() { return *m_typeControl; }

    // The instance exchange with the instance controller (TInstanceExchange; each call creates and
    // releases its object). Its StreamProvider and ProgressProc are set only while a save or a
    // signature test runs.
    int LoadInstanceXML(int IdBaseType, int IdInstance, qv::xml::XmlDocument &Doc);
    int SaveInstanceXML(int IdInstance, qv::xml::XmlDocument &Doc, TAttribStreamEvent StreamProvider = {},
                        TDataProgressEvent ProgressProc = {});
    void DeleteInstance(int IdInstance);
    int VerifySignature(int IdInstance, TDataProgressEvent ProgressProc = {});
    void LoadAttributeData(int IdInstance, const QString &AttribAlias, QIODevice &Stream, qint64 Size,
                           const QByteArray &Checksum, const TDataProgressEvent &ProgressProc = {});
    void CheckControllerError(qv::com::HRESULT Code, const QString &Context);
    TInstanceExchange &InstanceControl() { return *m_instanceControl; }

    // Writes the binary values of the instances (decimal ids; a text that is no number raises before the
    // database is asked) into files of a folder the user chooses, under their stored file names, in the
    // window TfmSaveFiles. Without binary values the user is told so and asked for no folder. A failure
    // that ended the saving is raised after the window closed.
    void SaveInstanceFiles(const QStringList &Ids);

    // Copies the page template IdTemplate with its tree of containers and slots under NewName and
    // NewAlias in one transaction and returns the new template's id (see TPageTemplateCopy for the
    // markers and which items are copied or shared). Failures go on to the caller with nothing written.
    // The entry point of the page-template editors and the presentation-elements browser.
    int CopyPageTemplate(int IdTemplate, const QString &NewName, const QString &NewAlias);
    TPageTemplateCopy &PageTemplateCopy() { return *m_pageCopy; }

    // Locks, check-out, versions and publishing (TLockService; OpenInstances is its list).
    bool IsInstanceOpen(int IdInstance) const;
    bool IsInstanceLocked(int IdInstance, bool AskUnlock);
    bool IsBaseTypeLocked(int IdBaseType, bool AskUnlock);
    bool IsPageItemLocked(int DBID, QChar ItemType, bool AskUnlock);
    void UnlockInstance(int IdInstance);
    void UnlockBaseType(int IdBaseType);
    void UnlockPageItem(int DBID, QChar ItemType);
    bool SetInstanceCheckOut(int IdInstance, int Action);
    bool SetBaseTypeCheckOut(int IdBaseType, int Action);
    bool SetPageItemCheckOut(int DBID, const QString &ItemType, int Action);
    void SetCurrentVersion(int IdInstanceVersion);
    void RollbackVersion(int IdInstanceVersion);
    void PurgeVersions(int IdInstance);
    void PublishInstance(int IdInstance, int Action);
    int GetGeneratorStatus(int IdInstance);
    TLockService &Locks() { return *m_locks; }

    // The card-metadata cache (TCardInfoCache).
    int FindCardInfo(const TIDRec &Key, bool Load);
    int AddCardInfo(const qv::data::DataSet &Query);
    void GetCardLayout(const TIDRec &Key, int &FormWidth, int &FormHeight, int &FormStyle, bool Preview,
                       QString &Layout);
    void DropCardInfo(const TIDRec &Key);
    void PreloadCardInfos(TCardInfoList &List);
    TCardInfoCache &CardInfos() { return *m_cardInfos; }

    // Metadata lookups and value texts (TMetadataLookups).
    std::unique_ptr<TBaseAttrib> GetBaseAttribByAlias(const QString &Alias);
    std::unique_ptr<TBaseAttrib> GetBaseAttribById(int IdBaseAttrib);
    std::unique_ptr<TDerivedAttrib> GetDerivedAttribById(int IdDerivedAttrib);
    std::unique_ptr<TDerivedAttrib> GetDerivedAttribByAlias(const QString &Alias);
    QString GetDerivedAttribAlias(int IdDerivedAttrib);
    int GetDerivedAttribRootType(const QString &Alias);
    void MapBaseAttribAlias(int IdBaseType, QString &Alias);
    void MapDerivedAttribAlias(int IdBaseType, QString &Alias);
    QString GetBaseTypeName(int IdBaseType);
    int GetBaseTypeIdByAlias(const QString &Alias);
    int GetInstanceBaseType(int IdInstance);
    int GetBaseTypeIcon(int IdBaseType);
    void GetModifyInfo(int IdInstance, TModifyInfo &Info, QString &InstanceName);
    QString GetInstanceName(int IdInstance);
    QString GetStatusName(int Status);
    bool HasDigitalSign(int IdInstance);
    void GetAttributeValueText(int IdInstance, const QString &AttribAlias, QString &Text);
    void GetAttributeValueBytes(int IdInstance, const QString &AttribAlias, QByteArray &Bytes);
    void GetSQLFieldNames(const QString &SQL, QStringList &Names);
    bool ValidateXMLText(const QString &Text, QPoint &Pos);
    void ValueToXMLText(TBaseType Kind, const QVariant &Value, QString &Text);
    TMetadataLookups &Lookups() { return *m_lookups; }

    // The instance clipboard: an instance with its binary values as text under the format "Quorvane
    // Instance" (see tdmclipboard.cpp). The format's MIME type; the list offers paste when the
    // clipboard holds it.
    static QString InstanceClipboardFormat();
    void CopyInstanceToClipboard(int IdBaseType, int IdInstance);
    // Saves the clipboard's instance as a new instance at the frame's current place; returns its id.
    int PasteInstanceFromClipboard(IInstanceFrame &Frame);
    // The stream of a binary value being pasted, by alias; none outside a paste (Number is ignored).
    QIODevice *GetPasteStream(int Number, const QString &AttribAlias);
    // The bytes of physical memory available now (MemAvailable of /proc/meminfo); tests put in another.
    std::function<qint64()> AvailableMemory;
    // The binary values of the paste that runs, by base attribute alias; empty outside a paste.
    QList<QPair<QString, std::shared_ptr<QIODevice>>> PasteStreams;

    // Called by the main window after every connect: drops the caches when the connection now leads to
    // another server, database or user than at the previous connect.
    void ConnectionOpened();
    // Drops every cache now (closes the lookup data sets, forgets converter settings and icons, and runs
    // the registered drop functions).
    void DropCaches();
    // Registers a function that drops a cache of another service; it runs with DropCaches.
    void AddCache(std::function<void()> Drop);

private:
    // Runs a call of the base-type controller; a class that could not be created goes into the debug
    // log with its reason before the error goes on.
    void withClassFailuresLogged(const std::function<void()> &call);
    void createDataSets();
    void createFileDataSets();
    void createClipboardDataSets();
    void scheduleNewRecord();
    void scheduleBeforeInsert();
    QString connectionIdentity() const;

    qv::data::Connection &m_connection;
    std::unique_ptr<TBaseTypeExchange> m_typeControl;
    std::unique_ptr<TInstanceExchange> m_instanceControl;
    std::unique_ptr<TLockService> m_locks;
    std::unique_ptr<TCardInfoCache> m_cardInfos;
    std::unique_ptr<TMetadataLookups> m_lookups;
    std::unique_ptr<TPageTemplateCopy> m_pageCopy;
    std::vector<std::function<void()>> m_caches;
    QString m_identity;
};

// The program's data module; nullptr before it is created and after it is gone.
extern Tdm *dm;
