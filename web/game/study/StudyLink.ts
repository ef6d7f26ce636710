// A study link, as the page reads it from its own address: /play/<token>, with the participant's
// ids in the query as the recruiting service put them there.

/** The participant ids a link's query may carry, kept with the session. */
export const participantIdNames = ['pid', 'PROLIFIC_PID', 'STUDY_ID', 'SESSION_ID'] as const;
export type ParticipantIds = Partial<Record<(typeof participantIdNames)[number], string>>;

export interface StudyLink {
  token: string;
  participant: ParticipantIds;
}

// The server's own rule for a link's token; any other path is the static page's.
const linkPath = /^\/play\/([A-Za-z0-9_-]{20,64})\/?$/;
// The server keeps ids up to this long, and drops longer ones.
const longestId = 256;

/** The study link the page was opened at, or null: the static page, which plays as ever. */
export function studyLinkAt(location: { pathname: string; search: string }): StudyLink | null {
  const found = linkPath.exec(location.pathname);
  if (found === null) return null;
  const query = new URLSearchParams(location.search);
  const participant: ParticipantIds = {};
  for (const name of participantIdNames) {
    const value = query.get(name);
    if (value !== null && value !== '' && value.length <= longestId) participant[name] = value;
  }
  return { token: found[1], participant };
}
