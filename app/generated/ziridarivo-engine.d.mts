// Types of the WebAssembly module's factory, produced by the engine build.
export interface ZiridarivoEngineModule {
  appeler(nom: string, argumentsJson: string): string;
  traduire(cle: string, parametresJson: string): string;
}

export interface EngineFactoryOptions {
  wasmBinary?: ArrayBuffer | Uint8Array;
  locateFile?: (path: string, prefix: string) => string;
}

declare function createZiridarivoEngine(options?: EngineFactoryOptions): Promise<ZiridarivoEngineModule>;
export default createZiridarivoEngine;
