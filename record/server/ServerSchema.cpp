/*
 * Holds the SQL that builds the server side and the two entry points that use it. kSteps is
 * indexed by version, and step n brings the schema from n to n + 1. setup runs, inside one
 * transaction under an advisory lock, the steps the stored version still lacks. It then runs the
 * roles, functions and grants scripts and stamps the new version; any failure rolls all of it back
 * through failed. check makes no changes. It collects what it finds about the server, the login's
 * role membership and the schema version, and stops at the first thing that makes the login
 * unusable.
 */
#include "record/server/ServerSchema.h"

namespace ServerSchema {

namespace {

// Every step from version n to n + 1, in order. Tables only: the functions
// and the grants are made afresh by every setup (functionsSql, grantsSql).
const char *const kSteps[] = {
    // 0 → 1: learners, rosters, runs, their ends and answers, each under its
    // UUID; the learners a teacher removed; rows the server refused.
    R"sql(
CREATE SCHEMA wordmill;
CREATE TABLE wordmill.schema_version(
  only_row boolean PRIMARY KEY DEFAULT true CHECK (only_row),
  version integer NOT NULL,
  upgraded_at timestamptz NOT NULL DEFAULT now());
INSERT INTO wordmill.schema_version(version) VALUES (0);
CREATE TABLE wordmill.rosters(
  id uuid PRIMARY KEY,
  class_name text NOT NULL DEFAULT '',
  source text NOT NULL DEFAULT '',
  read_at timestamptz NOT NULL DEFAULT now(),
  read_by text NOT NULL DEFAULT session_user);
CREATE TABLE wordmill.learners(
  id uuid PRIMARY KEY,
  roster_id text,
  class_name text NOT NULL DEFAULT '',
  grade text NOT NULL DEFAULT '',
  number integer NOT NULL DEFAULT 0,
  name text NOT NULL,
  kana text NOT NULL DEFAULT '',
  hidden boolean NOT NULL DEFAULT false,
  account text,
  from_roster uuid REFERENCES wordmill.rosters(id) ON DELETE SET NULL,
  added_at timestamptz NOT NULL DEFAULT now(),
  added_by text NOT NULL DEFAULT session_user);
CREATE INDEX learners_by_class ON wordmill.learners(class_name, number);
CREATE INDEX learners_by_roster_id ON wordmill.learners(roster_id);
CREATE TABLE wordmill.removed_learners(
  id uuid PRIMARY KEY,
  removed_at timestamptz NOT NULL DEFAULT now(),
  removed_by text NOT NULL DEFAULT session_user);
CREATE TABLE wordmill.runs(
  id uuid PRIMARY KEY,
  learner_id uuid NOT NULL REFERENCES wordmill.learners(id) ON DELETE CASCADE,
  mode smallint NOT NULL CHECK (mode BETWEEN 0 AND 5),
  lesson_key text NOT NULL,
  lesson_title text NOT NULL,
  started_at timestamptz NOT NULL,
  login text NOT NULL,
  received_at timestamptz NOT NULL);
CREATE INDEX runs_by_learner ON wordmill.runs(learner_id, mode, lesson_key, started_at);
CREATE INDEX runs_by_start ON wordmill.runs(started_at);
CREATE TABLE wordmill.run_ends(
  run_id uuid PRIMARY KEY REFERENCES wordmill.runs(id) ON DELETE CASCADE,
  ended_at timestamptz NOT NULL,
  asked integer NOT NULL CHECK (asked >= 0),
  right_count integer NOT NULL CHECK (right_count >= 0),
  score integer CHECK (score >= 0),
  outcome smallint NOT NULL CHECK (outcome BETWEEN 0 AND 6),
  login text NOT NULL,
  received_at timestamptz NOT NULL);
CREATE TABLE wordmill.answers(
  id uuid PRIMARY KEY,
  run_id uuid NOT NULL REFERENCES wordmill.runs(id) ON DELETE CASCADE,
  learner_id uuid NOT NULL REFERENCES wordmill.learners(id) ON DELETE CASCADE,
  lesson_key text NOT NULL,
  spelling text NOT NULL,
  kind smallint NOT NULL CHECK (kind BETWEEN 0 AND 3),
  answered_at timestamptz NOT NULL,
  login text NOT NULL,
  received_at timestamptz NOT NULL);
CREATE INDEX answers_by_run ON wordmill.answers(run_id);
CREATE INDEX answers_by_word ON wordmill.answers(learner_id, lesson_key, spelling);
CREATE TABLE wordmill.refused(
  row_id uuid NOT NULL,
  part text NOT NULL,
  reason text NOT NULL,
  login text NOT NULL,
  received_at timestamptz NOT NULL,
  PRIMARY KEY (row_id, part));
)sql",
};
// Ties the number of steps to kVersion, so adding a step without raising kVersion, or the reverse,
// fails to compile. With kVersion 1 there is exactly one step, kSteps[0].
static_assert(std::size(kSteps) == kVersion);

// The functions, replaced by every setup. Each runs with its owner's rights
// under a fixed search_path, every name qualified.
const char kFunctionsSql[] = R"sql(
CREATE OR REPLACE FUNCTION wordmill.schema_version() RETURNS integer
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = wordmill, pg_temp AS
$$ SELECT version FROM wordmill.schema_version $$;

-- One batch from a computer: {"learners": [...], "runs": [...], "ends":
-- [...], "answers": [...]}, times in milliseconds since 1970. Every run, end
-- and answer is answered with "stored", "known" (stored before: the batch
-- was sent again) or "refused: <reason>" for a row the server cannot keep;
-- refused rows are counted in wordmill.refused and logged, and never block
-- the rest. Nothing stored is ever changed.
CREATE OR REPLACE FUNCTION wordmill.submit(batch jsonb)
RETURNS TABLE(sent_id uuid, sent_part text, result text)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = wordmill, pg_temp AS
$$
DECLARE
  who text := session_user;
  received timestamptz := now();
  r record;
  why text;
  changed integer;
  refusals text[] := '{}';
BEGIN
  IF jsonb_typeof(batch) IS DISTINCT FROM 'object' THEN
    RAISE EXCEPTION 'a batch is a JSON object' USING ERRCODE = '22023';
  END IF;

  FOR r IN SELECT * FROM jsonb_to_recordset(coalesce(batch->'learners', '[]'))
      AS x(id uuid, name text, kana text, class_name text, grade text, number integer, roster_id text,
           account text) LOOP
    CONTINUE WHEN r.id IS NULL OR r.name IS NULL
      OR EXISTS (SELECT 1 FROM wordmill.removed_learners d WHERE d.id = r.id);
    INSERT INTO wordmill.learners(id, roster_id, class_name, grade, number, name, kana, account, added_by)
    VALUES (r.id, r.roster_id, coalesce(r.class_name, ''), coalesce(r.grade, ''), coalesce(r.number, 0), r.name,
            coalesce(r.kana, ''), r.account, who)
    ON CONFLICT (id) DO NOTHING;
  END LOOP;

  FOR r IN SELECT * FROM jsonb_to_recordset(coalesce(batch->'runs', '[]'))
      AS x(id uuid, learner uuid, mode integer, lesson_key text, lesson_title text, started_at bigint) LOOP
    CONTINUE WHEN r.id IS NULL;
    why := CASE
      WHEN EXISTS (SELECT 1 FROM wordmill.removed_learners d WHERE d.id = r.learner) THEN 'learner removed'
      WHEN NOT EXISTS (SELECT 1 FROM wordmill.learners l WHERE l.id = r.learner) THEN 'unknown learner'
      WHEN r.mode IS NULL OR r.mode NOT BETWEEN 0 AND 5 THEN 'unknown mode'
      WHEN r.lesson_key IS NULL OR r.lesson_title IS NULL THEN 'no lesson'
      WHEN r.started_at IS NULL OR to_timestamp(r.started_at / 1000.0) NOT BETWEEN '2000-01-01'
           AND received + interval '1 year' THEN 'time out of range'
    END;
    sent_id := r.id;
    sent_part := 'run';
    IF why IS NULL THEN
      INSERT INTO wordmill.runs(id, learner_id, mode, lesson_key, lesson_title, started_at, login, received_at)
      VALUES (r.id, r.learner, r.mode, r.lesson_key, r.lesson_title, to_timestamp(r.started_at / 1000.0), who,
              received)
      ON CONFLICT (id) DO NOTHING;
      GET DIAGNOSTICS changed = ROW_COUNT;
      result := CASE WHEN changed = 1 THEN 'stored' ELSE 'known' END;
    ELSE
      INSERT INTO wordmill.refused(row_id, part, reason, login, received_at)
      VALUES (r.id, 'run', why, who, received) ON CONFLICT DO NOTHING;
      refusals := refusals || why;
      result := 'refused: ' || why;
    END IF;
    RETURN NEXT;
  END LOOP;

  FOR r IN SELECT * FROM jsonb_to_recordset(coalesce(batch->'ends', '[]'))
      AS x(run uuid, learner uuid, ended_at bigint, asked integer, right_count integer, score integer,
           outcome integer) LOOP
    CONTINUE WHEN r.run IS NULL;
    why := CASE
      WHEN EXISTS (SELECT 1 FROM wordmill.removed_learners d WHERE d.id = r.learner) THEN 'learner removed'
      WHEN NOT EXISTS (SELECT 1 FROM wordmill.runs s WHERE s.id = r.run) THEN 'unknown run'
      WHEN r.outcome IS NULL OR r.outcome NOT BETWEEN 0 AND 6 THEN 'unknown outcome'
      WHEN r.asked IS NULL OR r.asked < 0 OR r.right_count IS NULL OR r.right_count < 0 OR r.score < 0
        THEN 'count out of range'
      WHEN r.ended_at IS NULL OR to_timestamp(r.ended_at / 1000.0) NOT BETWEEN '2000-01-01'
           AND received + interval '1 year' THEN 'time out of range'
    END;
    sent_id := r.run;
    sent_part := 'end';
    IF why IS NULL THEN
      INSERT INTO wordmill.run_ends(run_id, ended_at, asked, right_count, score, outcome, login, received_at)
      VALUES (r.run, to_timestamp(r.ended_at / 1000.0), r.asked, r.right_count, r.score, r.outcome, who, received)
      ON CONFLICT (run_id) DO NOTHING;
      GET DIAGNOSTICS changed = ROW_COUNT;
      result := CASE WHEN changed = 1 THEN 'stored' ELSE 'known' END;
    ELSE
      INSERT INTO wordmill.refused(row_id, part, reason, login, received_at)
      VALUES (r.run, 'end', why, who, received) ON CONFLICT DO NOTHING;
      refusals := refusals || why;
      result := 'refused: ' || why;
    END IF;
    RETURN NEXT;
  END LOOP;

  FOR r IN SELECT * FROM jsonb_to_recordset(coalesce(batch->'answers', '[]'))
      AS x(id uuid, run uuid, learner uuid, lesson_key text, spelling text, kind integer, answered_at bigint) LOOP
    CONTINUE WHEN r.id IS NULL;
    why := CASE
      WHEN EXISTS (SELECT 1 FROM wordmill.removed_learners d WHERE d.id = r.learner) THEN 'learner removed'
      WHEN NOT EXISTS (SELECT 1 FROM wordmill.runs s WHERE s.id = r.run) THEN 'unknown run'
      WHEN NOT EXISTS (SELECT 1 FROM wordmill.runs s WHERE s.id = r.run AND s.learner_id = r.learner)
        THEN 'not the run''s learner'
      WHEN r.kind IS NULL OR r.kind NOT BETWEEN 0 AND 3 THEN 'unknown kind'
      WHEN r.lesson_key IS NULL OR r.spelling IS NULL THEN 'no word'
      WHEN r.answered_at IS NULL OR to_timestamp(r.answered_at / 1000.0) NOT BETWEEN '2000-01-01'
           AND received + interval '1 year' THEN 'time out of range'
    END;
    sent_id := r.id;
    sent_part := 'answer';
    IF why IS NULL THEN
      INSERT INTO wordmill.answers(id, run_id, learner_id, lesson_key, spelling, kind, answered_at, login,
                                   received_at)
      VALUES (r.id, r.run, r.learner, r.lesson_key, r.spelling, r.kind, to_timestamp(r.answered_at / 1000.0), who,
              received)
      ON CONFLICT (id) DO NOTHING;
      GET DIAGNOSTICS changed = ROW_COUNT;
      result := CASE WHEN changed = 1 THEN 'stored' ELSE 'known' END;
    ELSE
      INSERT INTO wordmill.refused(row_id, part, reason, login, received_at)
      VALUES (r.id, 'answer', why, who, received) ON CONFLICT DO NOTHING;
      refusals := refusals || why;
      result := 'refused: ' || why;
    END IF;
    RETURN NEXT;
  END LOOP;

  IF cardinality(refusals) > 0 THEN
    RAISE LOG 'wordmill.submit: % row(s) from % not stored: %', cardinality(refusals), who,
      (SELECT string_agg(reason || ' (' || n || ')', ', ')
         FROM (SELECT reason, count(*) AS n FROM unnest(refusals) AS reason GROUP BY reason) AS counted);
  END IF;
END
$$;

-- The learners a computer offers to choose from: the rosters' learners
-- still in their class.
CREATE OR REPLACE FUNCTION wordmill.roster()
RETURNS TABLE(id uuid, roster_id text, class_name text, grade text, number integer, name text, kana text)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = wordmill, pg_temp AS
$$
  SELECT l.id, l.roster_id, l.class_name, l.grade, l.number, l.name, l.kana
  FROM wordmill.learners l
  WHERE l.account IS NULL AND NOT l.hidden
  ORDER BY l.class_name, l.number, l.kana, l.name
$$;

-- One learner's runs, with their ends, as every computer shows them; times
-- in milliseconds since 1970. Nothing of who sent them or when.
CREATE OR REPLACE FUNCTION wordmill.history_runs(learner uuid)
RETURNS TABLE(id uuid, mode smallint, lesson_key text, lesson_title text, started_at bigint, ended_at bigint,
              asked integer, right_count integer, score integer, outcome smallint)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = wordmill, pg_temp AS
$$
  SELECT r.id, r.mode, r.lesson_key, r.lesson_title, (extract(epoch FROM r.started_at) * 1000)::bigint,
         (extract(epoch FROM e.ended_at) * 1000)::bigint, coalesce(e.asked, 0), coalesce(e.right_count, 0),
         e.score, coalesce(e.outcome, 0)::smallint
  FROM wordmill.runs r LEFT JOIN wordmill.run_ends e ON e.run_id = r.id
  WHERE r.learner_id = learner
  ORDER BY r.started_at, r.id
$$;

-- One learner's answers.
CREATE OR REPLACE FUNCTION wordmill.history_answers(learner uuid)
RETURNS TABLE(id uuid, run_id uuid, lesson_key text, spelling text, kind smallint, answered_at bigint)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = wordmill, pg_temp AS
$$
  SELECT a.id, a.run_id, a.lesson_key, a.spelling, a.kind, (extract(epoch FROM a.answered_at) * 1000)::bigint
  FROM wordmill.answers a
  WHERE a.learner_id = learner
  ORDER BY a.answered_at, a.id
$$;

-- The teacher's removal of a learner: their runs and answers go with them,
-- and what computers still send for them is refused from now on.
CREATE OR REPLACE FUNCTION wordmill.remove_learner(learner uuid) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = wordmill, pg_temp AS
$$
BEGIN
  INSERT INTO wordmill.removed_learners(id, removed_by) VALUES (learner, session_user) ON CONFLICT DO NOTHING;
  DELETE FROM wordmill.learners l WHERE l.id = learner;
  RETURN FOUND;
END
$$;
)sql";

// The group roles, made where missing; their names come from the database's
// and are quoted by the server.
const char kRolesSql[] = R"sql(
DO $$
DECLARE
  role_name text;
BEGIN
  FOREACH role_name IN ARRAY ARRAY[current_database() || '_classroom', current_database() || '_teacher'] LOOP
    IF octet_length(role_name) > 63 THEN
      RAISE EXCEPTION 'the role name "%" would be longer than 63 bytes: choose a shorter database name', role_name
        USING ERRCODE = '42622';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = role_name) THEN
      EXECUTE format('CREATE ROLE %I NOLOGIN', role_name);
    END IF;
  END LOOP;
END
$$;
)sql";

// Who may do what, set afresh by every setup: nobody but the two roles
// connects; the classroom only calls its functions.
const char kGrantsSql[] = R"sql(
DO $$
DECLARE
  classroom text := current_database() || '_classroom';
  teacher text := current_database() || '_teacher';
BEGIN
  EXECUTE format('REVOKE CONNECT, TEMPORARY ON DATABASE %I FROM PUBLIC', current_database());
  EXECUTE format('GRANT CONNECT ON DATABASE %I TO %I, %I', current_database(), classroom, teacher);
  REVOKE ALL ON SCHEMA wordmill FROM PUBLIC;
  EXECUTE format('GRANT USAGE ON SCHEMA wordmill TO %I, %I', classroom, teacher);
  REVOKE ALL ON ALL TABLES IN SCHEMA wordmill FROM PUBLIC;
  EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA wordmill FROM %I, %I', classroom, teacher);
  REVOKE ALL ON ALL FUNCTIONS IN SCHEMA wordmill FROM PUBLIC;
  EXECUTE format('REVOKE ALL ON ALL FUNCTIONS IN SCHEMA wordmill FROM %I, %I', classroom, teacher);
  EXECUTE format('GRANT EXECUTE ON FUNCTION wordmill.schema_version(), wordmill.submit(jsonb), wordmill.roster(), '
                 'wordmill.history_runs(uuid), wordmill.history_answers(uuid) TO %I, %I', classroom, teacher);
  EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA wordmill TO %I', teacher);
  EXECUTE format('GRANT INSERT ON wordmill.learners, wordmill.rosters TO %I', teacher);
  EXECUTE format('GRANT UPDATE (roster_id, class_name, grade, number, name, kana, hidden, from_roster) '
                 'ON wordmill.learners TO %I', teacher);
  EXECUTE format('GRANT EXECUTE ON FUNCTION wordmill.remove_learner(uuid) TO %I', teacher);
END
$$;
)sql";

// Rolling back undoes every step, role, function and grant made so far in this transaction. The
// version found is kept in the result so the caller can still report it.
Setup failed(PgConnection &connection, int from, const QString &message)
{
    // The result of ROLLBACK is not checked; the Setup returned carries the original failure.
    connection.exec(QStringLiteral("ROLLBACK"));
    return {false, from, message};
}

}  // namespace

QString classroomRole(const QString &database)
{
    return database + QStringLiteral("_classroom");
}

QString teacherRole(const QString &database)
{
    return database + QStringLiteral("_teacher");
}

Setup setup(PgConnection &connection)
{
    // If BEGIN fails there is no transaction to roll back, so this path returns directly instead
    // of going through failed.
    PgConnection::Result result = connection.exec(QStringLiteral("BEGIN"));
    if (!result.ok)
        return {false, 0, result.message};
    // Two setups at once wait for each other.
    result = connection.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('wordmill setup'))"));
    // The transaction-scoped advisory lock is released at COMMIT or ROLLBACK. Hashing a fixed text
    // gives every setup the same key, so a second setup blocks here until the first has finished.
    if (!result.ok)
        return failed(connection, 0, result.message);

    // Stays 0 when there is no version table, which the rest of setup treats as a fresh database.
    int from = 0;
    // to_regclass yields NULL rather than raising an error for a missing table, so probing does
    // not abort the transaction. The boolean comes back in text form, where true is "t".
    result = connection.exec(QStringLiteral("SELECT to_regclass('wordmill.schema_version') IS NOT NULL"));
    if (!result.ok)
        return failed(connection, 0, result.message);
    if (result.value(0, 0) == QStringLiteral("t")) {
        result = connection.exec(QStringLiteral("SELECT version FROM wordmill.schema_version"));
        if (!result.ok)
            return failed(connection, 0, result.message);
        // The only_row primary key with CHECK (only_row) allows at most one row, so row 0 is the
        // stored version.
        from = result.value(0, 0).toInt();
    } else {
        // A wordmill schema without a version table is refused rather than altered. Without this
        // check, step 0's CREATE SCHEMA would fail on it.
        result = connection.exec(QStringLiteral("SELECT to_regnamespace('wordmill') IS NOT NULL"));
        if (result.ok && result.value(0, 0) == QStringLiteral("t"))
            return failed(connection, 0,
                          QStringLiteral("the database has a schema \"wordmill\" that this program did not make; "
                                         "nothing was changed"));
    }
    // A newer schema is left untouched: this program's steps, functions and grants could not be
    // trusted to match it.
    if (from > kVersion)
        return failed(connection, from,
                      QStringLiteral("the server's schema is version %1, newer than this program's %2: upgrade "
                                     "wordmill; nothing was changed")
                          .arg(from)
                          .arg(kVersion));

    // Runs only the missing steps. From 0 with kVersion 1, only kSteps[0] runs; from 1, the loop
    // is skipped and only the scripts below are renewed.
    for (int version = from; version < kVersion; ++version) {
        result = connection.exec(QString::fromUtf8(kSteps[version]));
        // The message names the version being reached; a failure in kSteps[0] reads "step to
        // version 1: ..." followed by the server's text.
        if (!result.ok)
            return failed(connection, from,
                          QStringLiteral("step to version %1: %2").arg(version + 1).arg(result.message));
    }
    // The roles are made before the grants that name them. The script is idempotent, creating only
    // the roles that are missing.
    result = connection.exec(QString::fromUtf8(kRolesSql));
    if (!result.ok) {
        // The hint is added only when the server refuses for lack of privilege (42501). It spells
        // out the two role names derived from this connection's database.
        const QString hint =
            result.sqlState == QStringLiteral("42501")
                ? QStringLiteral(" (run the setup as a role with CREATEROLE, or have an administrator make the "
                                 "roles %1 and %2 with NOLOGIN first)")
                      .arg(classroomRole(connection.database()), teacherRole(connection.database()))
                : QString();
        return failed(connection, from, QStringLiteral("the roles: %1%2").arg(result.message, hint));
    }
    // The functions are replaced only after the steps, since their SQL-language bodies refer to
    // the tables those steps create.
    result = connection.exec(QString::fromUtf8(kFunctionsSql));
    if (!result.ok)
        return failed(connection, from, QStringLiteral("the functions: %1").arg(result.message));
    // The grants run last because they name both the functions and the roles. Revoking before
    // granting means every run resets privileges to exactly this set.
    result = connection.exec(QString::fromUtf8(kGrantsSql));
    if (!result.ok)
        return failed(connection, from, QStringLiteral("the grants: %1").arg(result.message));
    // The version is stamped even when no step ran, and upgraded_at records this run.
    result = connection.execParams(
        QStringLiteral("UPDATE wordmill.schema_version SET version = $1::integer, upgraded_at = now()"),
        {QString::number(kVersion)});
    if (!result.ok)
        return failed(connection, from, result.message);
    // Nothing is permanent until this COMMIT, so its failure is reported like any other step's.
    result = connection.exec(QStringLiteral("COMMIT"));
    if (!result.ok)
        return failed(connection, from, result.message);
    // The message depends on what was found. From 0 it reads "the schema was made, version 1";
    // from 1 it reads "the schema is version 1; functions and grants renewed".
    return {true, from,
            from == kVersion ? QStringLiteral("the schema is version %1; functions and grants renewed").arg(kVersion)
            : from == 0      ? QStringLiteral("the schema was made, version %1").arg(kVersion)
                             : QStringLiteral("the schema was brought from version %1 to %2").arg(from).arg(kVersion)};
}

// Makes no changes. Each early return leaves ok false, with problem set and lines holding only the
// facts gathered so far.
Check check(PgConnection &connection)
{
    Check out;
    // The number is split by 10000, so a value of 160002 prints as "PostgreSQL 16.2".
    const int server = connection.serverVersion();
    out.lines << QStringLiteral("server: PostgreSQL %1.%2, database %3, login %4, TLS %5")
                     .arg(server / 10000)
                     .arg(server % 10000)
                     .arg(connection.database(), connection.user(),
                          connection.tlsInUse() ? QStringLiteral("on") : QStringLiteral("off"));
    // The role names are bound as parameters. pg_has_role raises an error rather than returning
    // false when a role does not exist, which the branch below relies on.
    PgConnection::Result result = connection.execParams(
        QStringLiteral("SELECT pg_has_role(session_user, $1, 'MEMBER'), pg_has_role(session_user, $2, 'MEMBER')"),
        {classroomRole(connection.database()), teacherRole(connection.database())});
    // Any error other than a missing role is passed on with the server's own message.
    if (!result.ok) {
        // 42704: the roles do not exist, so the setup has not run here.
        out.problem = result.sqlState == QStringLiteral("42704")
                          ? QStringLiteral("the roles %1 and %2 do not exist: run wordmill-class server setup first")
                                .arg(classroomRole(connection.database()), teacherRole(connection.database()))
                          : result.message;
        return out;
    }
    // Membership comes back in text form, where true is "t".
    const bool classroom = result.value(0, 0) == QStringLiteral("t");
    const bool teacher = result.value(0, 1) == QStringLiteral("t");
    // One line for each combination: both roles, classroom only, teacher only, or none.
    out.lines << QStringLiteral("roles: %1")
                     .arg(classroom && teacher ? QStringLiteral("classroom and teacher")
                          : classroom ? QStringLiteral("classroom (may record runs and read a learner's history)")
                          : teacher   ? QStringLiteral("teacher (may read the class and change its learners)")
                                      : QStringLiteral("none"));
    // The version is read through the function rather than the table, so a classroom login, which
    // holds no table privilege, can still be checked.
    result = connection.exec(QStringLiteral("SELECT wordmill.schema_version()"));
    if (!result.ok) {
        // A missing schema (3F000) or a missing function (42883) both mean setup has not run in
        // this database; anything else keeps the server's message.
        out.problem = result.sqlState == QStringLiteral("3F000") || result.sqlState == QStringLiteral("42883")
                          ? QStringLiteral("there is no wordmill schema: run wordmill-class server setup first")
                          : result.message;
        return out;
    }
    // Row 0, column 0 is the single integer the function returns.
    const int version = result.value(0, 0).toInt();
    out.lines << QStringLiteral("schema: version %1 (this program: %2)").arg(version).arg(kVersion);
    // A version mismatch is reported ahead of role membership, so a login in neither role against
    // an outdated schema sees only the version problem.
    if (version > kVersion)
        out.problem = QStringLiteral("the server's schema is newer than this program's: upgrade wordmill");
    else if (version < kVersion)
        out.problem = QStringLiteral("the server's schema is older than this program's: run wordmill-class server "
                                     "setup to upgrade it");
    else if (!classroom && !teacher)
        out.problem =
            QStringLiteral("the login %1 is in neither %2 nor %3: grant it one of them")
                .arg(connection.user(), classroomRole(connection.database()), teacherRole(connection.database()));
    // ok is true exactly when no problem was recorded.
    out.ok = out.problem.isEmpty();
    return out;
}

}  // namespace ServerSchema
