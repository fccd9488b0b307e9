import { ReadySignal } from 'src/components/ReadySignal';
import { Layout } from './Layout/Layout';
import { Mainscreen } from './Mainscreen/Mainscreen';

/** The signed-in screen. The loading screen fades only once its layout is painted. */
export default function Dashboard() {
  return (
    <>
      <Layout>
        <Mainscreen />
      </Layout>
      <ReadySignal />
    </>
  );
}
