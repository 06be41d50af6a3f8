-- The Excel report of the group "Документы": a summary of rubrics and articles filled into the layout
-- rubrics_summary.xls (report files in db/demo/reports), saved and opened in the desktop's spreadsheet.
insert into APP_Reports (IdReport, IdParent, ReportName, ReportEngine, Ordinal, ReportFile, ReportTemplate, ReportSettings, Confirm) values
  (300, 40, 'Сводка по рубрикам', 'TExcelEngine', 3, 'rubrics_summary.xml', null, null, false);

select qv_sync_all_identities();
