-- A report of the report-file engine in the demo tree: running it from the report setup window says
-- that such reports cannot run on this system.
insert into APP_Reports (IdReport, IdParent, ReportName, ReportEngine, Ordinal, ReportFile, ReportTemplate, ReportSettings, Confirm) values
  (43, 40, 'Сводка (Crystal Reports)', 'TCrystalReportsEngine', 3, 'summary.rpt', null, null, false);

select qv_sync_all_identities();
