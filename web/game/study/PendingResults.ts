// The results the server has not acknowledged yet, kept on the player's device until it has: a
// closed tab, a lost network or a crashed browser loses no game. All storage is behind this one
// object; the rest of the study code never sees IndexedDB.

/** One game's submission as it waits: what is sent, and what the player is shown meanwhile. */
export interface PendingResult {
  session: string;
  /** The link's token: a later visit at the same link shows this result's outcome. */
  link: string;
  /** The body of POST /api/results, as it is sent every time. */
  body: string;
  /** The page's own code, unsigned, shown until the server's arrives. */
  unsignedCode: string;
  completionUrl: string | null;
  /** When the game ended (Date.now()). */
  savedAt: number;
}

export interface PendingResults {
  all(): Promise<PendingResult[]>;
  put(result: PendingResult): Promise<void>;
  remove(session: string): Promise<void>;
}

const databaseName = 'brindova-study';
const storeName = 'pending-results';

/** The results in the page's IndexedDB, one record per session. */
export class IndexedDbPendingResults implements PendingResults {
  private database: Promise<IDBDatabase> | null = null;

  constructor(private readonly factory: IDBFactory) {}

  async all(): Promise<PendingResult[]> {
    const results = await this.request<PendingResult[]>('readonly', (store) => store.getAll());
    return results.sort((a, b) => a.savedAt - b.savedAt);
  }

  async put(result: PendingResult): Promise<void> {
    await this.request('readwrite', (store) => store.put(result));
  }

  async remove(session: string): Promise<void> {
    await this.request('readwrite', (store) => store.delete(session));
  }

  private open(): Promise<IDBDatabase> {
    this.database ??= new Promise<IDBDatabase>((resolve, reject) => {
      const opening = this.factory.open(databaseName, 1);
      opening.onupgradeneeded = () => opening.result.createObjectStore(storeName, { keyPath: 'session' });
      opening.onsuccess = () => resolve(opening.result);
      opening.onerror = () => reject(opening.error);
      opening.onblocked = () => reject(new Error('the study store is held by an older page'));
    }).catch((error) => {
      // A later call tries again: a page blocked once may be let in later.
      this.database = null;
      throw error;
    });
    return this.database;
  }

  // Resolves once the transaction is committed, not when the request succeeds: a put counts as
  // kept only when it is on the device.
  private async request<T>(mode: IDBTransactionMode, make: (store: IDBObjectStore) => IDBRequest): Promise<T> {
    const database = await this.open();
    return new Promise<T>((resolve, reject) => {
      const transaction = database.transaction(storeName, mode, { durability: 'strict' });
      const request = make(transaction.objectStore(storeName));
      transaction.oncomplete = () => resolve(request.result as T);
      transaction.onerror = () => reject(transaction.error ?? request.error);
      transaction.onabort = () => reject(transaction.error ?? new Error('the study store refused the write'));
    });
  }
}

/** A page's memory: where IndexedDB is missing or refuses (some private windows), the page still
 * retries for as long as it is open. */
export class MemoryPendingResults implements PendingResults {
  private readonly results = new Map<string, PendingResult>();

  async all(): Promise<PendingResult[]> {
    return [...this.results.values()].sort((a, b) => a.savedAt - b.savedAt);
  }

  async put(result: PendingResult): Promise<void> {
    this.results.set(result.session, { ...result });
  }

  async remove(session: string): Promise<void> {
    this.results.delete(session);
  }
}

/** IndexedDB, falling back to memory for each operation it refuses. */
export class DevicePendingResults implements PendingResults {
  private readonly memory = new MemoryPendingResults();
  private readonly device: IndexedDbPendingResults | null;

  constructor(factory: IDBFactory | undefined) {
    this.device = factory === undefined ? null : new IndexedDbPendingResults(factory);
  }

  async all(): Promise<PendingResult[]> {
    const kept = await this.device?.all().catch(() => []) ?? [];
    const inMemory = await this.memory.all();
    const seen = new Set(kept.map((result) => result.session));
    return [...kept, ...inMemory.filter((result) => !seen.has(result.session))];
  }

  async put(result: PendingResult): Promise<void> {
    try {
      if (this.device === null) throw new Error('no IndexedDB');
      await this.device.put(result);
    } catch {
      await this.memory.put(result);
    }
  }

  async remove(session: string): Promise<void> {
    await this.memory.remove(session);
    // A record left behind is sent again on a later visit, and the server answers as the first time.
    await this.device?.remove(session).catch(() => undefined);
  }
}
