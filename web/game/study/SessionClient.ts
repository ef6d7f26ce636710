// The page's side of the results server's API: opening a session on a study link, reporting the
// log's clock during play, and sending a game's log. Plain fetches to the page's own server (the page's policy allows only 'self'); what
// the answers mean for the page, and nothing of the DOM.
import type { StudyLink } from './StudyLink';

export type Fetch = (input: string, init: RequestInit) => Promise<Response>;

export type Opening =
  | { kind: 'opened'; session: string; seedHex: string; completionUrl: string | null }
  /** The link is used up or unknown (or opened too often): the server's Russian message. */
  | { kind: 'refused'; message: string }
  | { kind: 'unreachable' }
  | { kind: 'fault' };

export type Submission =
  /** The server has the verdict on disk (a 200): the log need not be kept any longer. */
  | { kind: 'acknowledged'; verdict: string; code: string | null; reason: string | null }
  /** Not taken now (no network, a full disk, a fault): try again, after `afterMs` if the server said. */
  | { kind: 'retry'; afterMs: number | null }
  /** Never to be taken (the session unknown, the body refused): trying again changes nothing. */
  | { kind: 'rejected'; status: number };

/** A clock report during play: where the log stood, and the SHA-256 (hex) of its events so far. */
export interface ClockReport {
  session: string;
  number: number;
  logMs: number;
  events: number;
  digest: string;
}

/** What became of a clock report: kept, lost on the way, or never to be taken for this session again. */
export type Reporting = 'filed' | 'lost' | 'closed';

// An answer that never comes is a network that is gone; a log of a few thousand events is sent in
// well under this.
const requestTimeoutMs = 30_000;
// A clock report is worth only as much as its arrival time: one held up longer than this in the
// network is given up rather than let arrive late, and the next one goes in its place.
const reportTimeoutMs = 4_000;
// A Retry-After beyond this is the server's mistake; the page asks again after this at the latest.
const longestRetryAfterMs = 10 * 60_000;

/** A session's seed, as the server writes it (a decimal 64-bit number), as the binding takes it: 16 hex digits. */
export function seedHexOf(seed: unknown): string | null {
  if (typeof seed !== 'string' || !/^\d{1,20}$/.test(seed)) return null;
  const value = BigInt(seed);
  return value < 1n << 64n ? value.toString(16).padStart(16, '0') : null;
}

/** The completion link, if it is one a page may send its player to: http or https only. */
export function completionUrlOf(url: unknown): string | null {
  if (typeof url !== 'string' || url === '') return null;
  try {
    const parsed = new URL(url);
    return parsed.protocol === 'https:' || parsed.protocol === 'http:' ? parsed.href : null;
  } catch {
    return null;
  }
}

/** Retry-After in milliseconds: seconds, or an HTTP date; null when absent or unreadable. */
export function retryAfterMs(header: string | null, now = Date.now()): number | null {
  if (header === null || header.trim() === '') return null;
  const text = header.trim();
  const ms = /^\d+$/.test(text) ? Number(text) * 1000 : Date.parse(text) - now;
  if (!Number.isFinite(ms)) return null;
  return Math.min(Math.max(ms, 0), longestRetryAfterMs);
}

export class SessionClient {
  constructor(private readonly fetch: Fetch, private readonly base = '') {}

  async open(link: StudyLink): Promise<Opening> {
    let response: Response;
    try {
      response = await this.post('/api/sessions', JSON.stringify({ link: link.token, ...link.participant }));
    } catch {
      return { kind: 'unreachable' };
    }
    const body = await jsonOf(response);
    if (response.status === 200) {
      const seedHex = seedHexOf(body?.seed);
      if (typeof body?.session !== 'string' || body.session === '' || seedHex === null) return { kind: 'fault' };
      return { kind: 'opened', session: body.session, seedHex, completionUrl: completionUrlOf(body.completionUrl) };
    }
    if (typeof body?.message === 'string' && body.message !== '') return { kind: 'refused', message: body.message };
    return { kind: 'fault' };
  }

  /** Sends one stored submission's body (the JSON of session, log and offset). */
  async submit(body: string): Promise<Submission> {
    let response: Response;
    try {
      response = await this.post('/api/results', body);
    } catch {
      return { kind: 'retry', afterMs: null };
    }
    if (response.status === 200) {
      const answer = await jsonOf(response);
      // A 200 is the verdict on disk, whatever its body came to be.
      return {
        kind: 'acknowledged',
        verdict: typeof answer?.verdict === 'string' ? answer.verdict : '',
        code: typeof answer?.code === 'string' && answer.code !== '' ? answer.code : null,
        reason: typeof answer?.reason === 'string' ? answer.reason : null,
      };
    }
    if (response.status === 408 || response.status === 429 || response.status >= 500)
      return { kind: 'retry', afterMs: retryAfterMs(response.headers.get('Retry-After')) };
    return { kind: 'rejected', status: response.status };
  }

  /** Sends a clock report; never throws, and is never retried: the next report takes its place. */
  async report(report: ClockReport): Promise<Reporting> {
    try {
      const response = await this.post('/api/reports', JSON.stringify(report), reportTimeoutMs);
      if (response.status === 200) return 'filed';
      // The session is unknown or has its result: no later report counts either.
      return response.status === 404 || response.status === 409 ? 'closed' : 'lost';
    } catch {
      return 'lost';
    }
  }

  private post(path: string, body: string, timeoutMs = requestTimeoutMs): Promise<Response> {
    return this.fetch(this.base + path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body,
      cache: 'no-store',
      credentials: 'same-origin',
      signal: AbortSignal.timeout(timeoutMs),
    });
  }
}

// eslint-disable-next-line @typescript-eslint/no-explicit-any
async function jsonOf(response: Response): Promise<any> {
  try {
    const value = await response.json();
    return typeof value === 'object' && value !== null ? value : null;
  } catch {
    return null;
  }
}
