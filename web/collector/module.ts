// The WebAssembly module of the collector's page: the batch decoder and brindova-code's row writer.
// Its bytes are bundled inside the worker's script and handed to the module, so that loading it
// asks the network for nothing, not even for a data: URL. Its types are declared in
// web/missing-types.d.ts, beside the build's other made modules.
import createCollectorModule, { type CollectorModule } from 'brindova-collector-module';
import wasmBinary from 'brindova-collector-wasm';

export type { CollectorModule, CollectorSession } from 'brindova-collector-module';

export function loadCollectorModule(): Promise<CollectorModule> {
  return createCollectorModule({ wasmBinary });
}
