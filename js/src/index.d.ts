// Types of kiv-engine: the kiv character engine as WebAssembly.

/** The bytes of a file, or its text (written as UTF-8). */
export type FileContent = Uint8Array | ArrayBuffer | string;

/** A character's files by name relative to its folder ("shiori.chr", "data/talk1.txt"). */
export type CharacterFiles = Record<string, FileContent> | Map<string, FileContent>;

/** Where variables files are kept between loadings (IndexedDB in the browser). */
export interface VariablesStore {
  get(key: string): Promise<Uint8Array | null>;
  put(key: string, bytes: Uint8Array): Promise<unknown>;
  delete?(key: string): Promise<unknown>;
}

export interface EngineOptions {
  /** The module's bytes (kiv.wasm); read or fetched from wasmPath otherwise. */
  wasmBinary?: Uint8Array | ArrayBuffer;
  /** Where kiv.wasm is: a file under Node, a URL in the browser ("kiv.wasm" beside the page). */
  wasmPath?: string;
  /** The store of variables files for characters loaded from files; null for none. */
  store?: VariablesStore | null;
}

export interface LoadOptions {
  /** The character file among the files; the first *.chr at the top by name otherwise. */
  characterFile?: string;
  /** The key of the character's variables file in the store; the character file's name otherwise. */
  storageKey?: string;
}

export interface Diagnostic {
  file: string;
  /** 1-based; 0 for a finding about the whole file. */
  line: number;
  severity: 'error' | 'warning' | 'info';
  message: string;
}

export interface Clock {
  /** The local date and time: "yyyy/mm/dd hh:nn[:ss]" or days since 1899-12-30. */
  now?: string | number;
  /** The UTC time of day in milliseconds that seeds the random draws. */
  timeOfDayMs?: number;
}

/** A failure of the engine; the message gives its reason. */
export class KivError extends Error {}

export class Engine {
  static create(options?: EngineOptions): Promise<Engine>;
  /** Loads a character by path (Node only) or from its files. Rejects with a KivError giving the reason. */
  loadCharacter(source: string | CharacterFiles, options?: LoadOptions): Promise<Character>;
  /** What "kiv check" reports for a character. */
  check(source: string | CharacterFiles, options?: LoadOptions): Diagnostic[];
  /** Fixes the clock and the seed of the random draws; null gives the host's clock back. */
  fixClock(clock: Clock | null): void;
  /** "yyyy/mm/dd hh:nn[:ss]" as a date-time value; throws a KivError when it does not read. */
  parseNow(text: string): number;
  /** The text of code page 932 bytes, as the engine reads a file. */
  decode(bytes: Uint8Array | ArrayBuffer): string;
  /** The code page 932 bytes of a text, as the engine converts it. */
  encode(text: string): Uint8Array;
}

export class Character {
  readonly id: number;
  /** The character file's path in the module's file system. */
  readonly path: string;
  /** The answer from the data sets in flags (255 by default), tags not expanded; '' when none answered. */
  think(text: string, flags?: number): string;
  /** The text with its tags expanded. */
  expand(text: string): string;
  /** A property ("user.nickname", "characterfile.name", ...); throws a KivError for an unknown key. */
  property(key: string): string;
  /** Sets a property; returns "key,value" as the engine echoes it; throws a KivError when refused. */
  setProperty(key: string, value: string | boolean): string;
  /** The lines that explain the latest think: the entry that answered and the variables that changed. */
  trace(): string[];
  /** Every variable back to its initial value, but those given by name (MEMOnn, COUNTnn, FLAGnn). */
  resetVariables(start?: Record<string, string>): void;
  /** The variables file as releasing would write it now (kept in the store too); null when none is kept. */
  variablesFile(): Promise<Uint8Array | null>;
  /** Releases the character; its variables file is written (and kept in the store). */
  unload(): Promise<void>;
}

/** Removes brace-enclosed tag remnants from an expanded answer, as the demonstration host does. */
export function stripRemnants(text: string): string;

/** All eight data sets: the flags of a normal Think. */
export const ALL_DATA: 255;

/** The browser's store: variables files in an object store of IndexedDB. */
export class IndexedDbStore implements VariablesStore {
  constructor(name?: string);
  get(key: string): Promise<Uint8Array | null>;
  put(key: string, bytes: Uint8Array): Promise<unknown>;
  delete(key: string): Promise<unknown>;
}
