-- The state list ("Состояния объектов", administration menu) in the demo: a picture for every generator
-- state, so that the status column and the status buttons show them, and absolute http addresses for the
-- generated pages, which the page preview opens in the desktop's browser. The demo's instances are
-- spread over four states already, and two of them have versions to roll back.

begin;

create function pg_temp.state_bitmap(fg text, bg text)
returns bytea
language sql immutable as $$
  select decode(
    '424d360c00000000000036000000280000002000000020000000010018000000000000' ||
    '0c0000130b0000130b00000000000000000000' ||
    string_agg(case when (x between 4 and 27 and y between 4 and 27) and abs(x - y) > 3 and abs(x + y - 31) > 3
                    then substr(fg, 5, 2) || substr(fg, 3, 2) || substr(fg, 1, 2)
                    else substr(bg, 5, 2) || substr(bg, 3, 2) || substr(bg, 1, 2) end, '' order by y, x),
    'hex')
  from generate_series(0, 31) y, generate_series(0, 31) x
$$;

insert into APP_Icons (IdIcon, IconValue, IdGroup) values
  (2601, pg_temp.state_bitmap('1f9f3f', 'ffffff'), null),   -- published
  (2602, pg_temp.state_bitmap('3f6fdf', 'ffffff'), null),   -- new
  (2603, pg_temp.state_bitmap('dfaf1f', 'ffffff'), null),   -- changed
  (2604, pg_temp.state_bitmap('9f3fcf', 'ffffff'), null),   -- ready to publish
  (2605, pg_temp.state_bitmap('cf2f2f', 'ffffff'), null)    -- withdrawn
on conflict (IdIcon) do nothing;

update APP_InstanceStatus set IdIcon = 2601 where InstanceStatus = 0;
update APP_InstanceStatus set IdIcon = 2602 where InstanceStatus = 1;
update APP_InstanceStatus set IdIcon = 2603 where InstanceStatus = 2;
update APP_InstanceStatus set IdIcon = 2604 where InstanceStatus = 3;
update APP_InstanceStatus set IdIcon = 2605 where InstanceStatus = 4;

-- The generated pages live on the demo's web site.
update PG_PageInstances set URL = 'http://127.0.0.1' || URL where Type = 1 and URL like '/%';

commit;
