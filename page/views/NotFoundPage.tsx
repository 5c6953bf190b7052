import Button from '@mui/material/Button';
import Container from '@mui/material/Container';
import { useNavigate } from '../app/router';
import { NotFoundCard } from './NotFoundCard';

/** The view of every address that has no view of its own. */
export function NotFoundPage() {
  const navigate = useNavigate();
  return (
    <Container className="container">
      <NotFoundCard />
      <Button
        variant="contained"
        color="primary"
        sx={{ fontWeight: 'bold', m: '10px' }}
        onClick={() => navigate('/home')}
      >
        回首页
      </Button>
    </Container>
  );
}
