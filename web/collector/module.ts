// The WebAssembly module of the collector's page: the batch decoder and brindova-code's row writer,
// with its bytes inside the script, so that loading it asks the network for nothing. Its types are
// declared in web/missing-types.d.ts, beside the build's other made modules.
import createCollectorModule, { type CollectorModule } from 'brindova-collector-module';

export type { CollectorModule, CollectorSession } from 'brindova-collector-module';

export function loadCollectorModule(): Promise<CollectorModule> {
  return createCollectorModule();
}
